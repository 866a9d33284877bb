# The libraries of the house form a ladder too: a library's folder includes
# only itself and the folders below it, so that each builds and links
# without the ones above. Run with -P (ROOT the project folder); fails on
# the first fault. Drivers, tests and benchmarks stand on all of them.
cmake_policy(SET CMP0057 NEW)
set(ladder crypto imaging components htmlview app)

set(reachable "")
foreach(folder ${ladder})
  list(APPEND reachable ${folder})
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      if(target IN_LIST ladder AND NOT target IN_LIST reachable)
        message(FATAL_ERROR "${file} climbs from ${folder}/ to ${target}/: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
