# The HTML engine's rooms form a ladder: a room includes only itself and the
# rooms below it, and only the widget room names Qt's widgets or input
# types. Run with -P (ROOT the engine's folder) it fails on the first fault;
# included, it checks ROOT at configure time.
cmake_policy(SET CMP0057 NEW)
set(rooms base images layout forms parse widget)

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${ROOT}/${folder} AND NOT folder IN_LIST rooms)
    message(FATAL_ERROR "htmlview/${folder} is no room of the ladder in cmake/check_rooms.cmake")
  endif()
endforeach()

set(widget_words "QWidget|QApplication|QMimeData|QMouseEvent|QKeyEvent|QAbstractButton|Qt::MouseButton|Qt::KeyboardModifier")

set(reachable "")
foreach(room ${rooms})
  list(APPEND reachable ${room})
  file(GLOB files ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"htmlview/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"htmlview/([^/\"]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST reachable)
        message(FATAL_ERROR "${file} climbs from ${room} to ${target}: ${line}")
      endif()
    endforeach()
    if(NOT room STREQUAL "widget")
      file(STRINGS ${file} widget_lines REGEX "${widget_words}")
      if(widget_lines)
        list(GET widget_lines 0 first)
        message(FATAL_ERROR "${file} names a widget or input type below the widget room: ${first}")
      endif()
    endif()
  endforeach()
endforeach()
