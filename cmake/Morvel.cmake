# Shared helpers: every folder lists its sources by glob so that adding a file
# needs no edit of a shared CMake file.

# morvel_library(NAME [LIBS...]) - static library of the folder's *.cpp files.
function(morvel_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Headers are listed too, so that the meta-object compiler sees every one.
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# morvel_test_suite(NAME [LIBS...]) - one GoogleTest executable of the folder's
# test_*.cpp files, run by CTest from the folder of the executable.
function(morvel_test_suite name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    MORVEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    MORVEL_SHARED_TESTDATA="${PROJECT_SOURCE_DIR}/tests/testdata"
    MORVEL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  # The sanitizer options come from build.sh: the discovery script cannot
  # carry more than one variable here.
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
