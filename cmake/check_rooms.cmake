# A folder in rooms forms a ladder: a room includes only itself and the rooms
# below it, and only the rooms at the top name Qt's widgets or input types
# (the rooms below are libraries without widgets). Run with -P (ROOT the
# folder: htmlview/ or app/) it fails on the first fault; included, it checks
# ROOT at configure time. Files at the top of ROOT (a program's main) are in
# no room and may include any.
cmake_policy(SET CMP0057 NEW)
get_filename_component(folder_name ${ROOT} NAME)
if(folder_name STREQUAL "htmlview")
  set(rooms base images layout forms parse widget)
  set(widget_rooms widget)
elseif(folder_name STREQUAL "app")
  # desktop/ holds the desktop's files, no code; pdf_helper/ the program
  # that draws PDF documents in a process of its own.
  set(rooms desktop core pdf_helper jobs instances dialogs window)
  set(widget_rooms dialogs window)
else()
  message(FATAL_ERROR "cmake/check_rooms.cmake knows no ladder for ${folder_name}/")
endif()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${ROOT}/${folder} AND NOT folder IN_LIST rooms)
    message(FATAL_ERROR "${folder_name}/${folder} is no room of the ladder in cmake/check_rooms.cmake")
  endif()
endforeach()

# What a room without widgets may not name: widget and input types, and the
# rooms of components/ and of the engine that are built on Qt Widgets.
set(widget_words "QWidget|QApplication|QMimeData|QMouseEvent|QKeyEvent|QAbstractButton|Qt::MouseButton|Qt::KeyboardModifier")
string(APPEND widget_words "|QtWidgets|QDialog|QMessageBox|QMainWindow|QPdfView|#include \"htmlview/widget/")
string(APPEND widget_words "|#include \"components/widgets/(controls|dialogs|drawing|file_explorer|form_ex|rich_edit|share_map|window)/")

set(reachable "")
foreach(room ${rooms})
  list(APPEND reachable ${room})
  file(GLOB files ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"${folder_name}/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"${folder_name}/([^/\"]+)[/\"].*" "\\1" target "${line}")
      if(NOT target IN_LIST reachable)
        message(FATAL_ERROR "${file} climbs from ${room} to ${target}: ${line}")
      endif()
    endforeach()
    if(NOT room IN_LIST widget_rooms)
      file(STRINGS ${file} widget_lines REGEX "${widget_words}")
      if(widget_lines)
        list(GET widget_lines 0 first)
        message(FATAL_ERROR "${file} names a widget or input type below the widget rooms: ${first}")
      endif()
    endif()
  endforeach()
endforeach()
