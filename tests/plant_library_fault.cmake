# Copies imaging/ of the project (SOURCE) into SCRATCH, plants an include of
# components/ in it and fails unless the library check (CHECK) refuses it.
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${SOURCE}/imaging DESTINATION ${SCRATCH})
file(READ ${SCRATCH}/imaging/picture_limits.h text)
file(WRITE ${SCRATCH}/imaging/picture_limits.h "#include \"components/base/file_utils.h\"\n${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
file(REMOVE_RECURSE ${SCRATCH})
if(result EQUAL 0)
  message(FATAL_ERROR "the library check let imaging/ include components/")
endif()
message(STATUS "refused as it should: ${error}")
