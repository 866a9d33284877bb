# cmake -DROOT=<app folder> -P check_window_lines.cmake
# The window stays a thin shell: the main window's files hold at most 1,200
# lines, and what they would grow by lives in the job and dialog rooms.
set(limit 1200)
file(GLOB files ${ROOT}/window/main_window*.cpp ${ROOT}/window/main_window*.h)
set(total 0)
foreach(file ${files})
  file(READ ${file} text)
  string(REGEX REPLACE "[^\n]" "" breaks "${text}")
  string(LENGTH "${breaks}" lines)
  math(EXPR total "${total} + ${lines}")
endforeach()
if(total GREATER limit)
  message(FATAL_ERROR "app/window/main_window* hold ${total} lines, past the ${limit} the window keeps to")
endif()
message(STATUS "app/window/main_window* hold ${total} lines")
