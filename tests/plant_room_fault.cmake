# Copies the application's rooms (SOURCE) into SCRATCH, plants one fault at a
# time and fails unless the rooms check (CHECK) refuses each: an include that
# climbs from the core to the window, and a widget named in the jobs.
set(faults
  "core/viewing_core.h|#include \"app/window/main_window.h\""
  "jobs/job_runner.h|#include <QWidget>")
foreach(fault ${faults})
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(REMOVE_RECURSE ${SCRATCH})
  file(COPY ${SOURCE} DESTINATION ${SCRATCH})
  file(READ ${SCRATCH}/app/${file} text)
  file(WRITE ${SCRATCH}/app/${file} "${line}\n${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH}/app -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(result EQUAL 0)
    message(FATAL_ERROR "the rooms check let through ${line} in app/${file}")
  endif()
  message(STATUS "refused as it should: ${error}")
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
