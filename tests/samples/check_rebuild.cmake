# Rebuilds one sample from its source and fails unless every byte matches
# the committed .m11 file.
# Arguments: WRITER, SOURCE, EXPECTED, OUTPUT.
execute_process(COMMAND ${WRITER} -o ${OUTPUT} ${SOURCE}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "m11write failed on ${SOURCE}:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} is not what m11write makes of ${SOURCE} "
    "(rebuilt into ${OUTPUT}); after a deliberate change run `make samples`")
endif()
