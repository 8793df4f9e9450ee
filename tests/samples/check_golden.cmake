# Converts one sample with m11view and fails unless the output matches its
# golden file exactly. m11view runs in the samples directory on the bare
# file name, as make_goldens.sh does.
# Arguments: M11VIEW, FILTER, FORMAT, SAMPLES_DIR, SAMPLE, EXPECTED, OUTPUT.
execute_process(COMMAND ${M11VIEW} --filter=${FILTER} --format=${FORMAT} ${SAMPLE}
  WORKING_DIRECTORY ${SAMPLES_DIR}
  OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "m11view --format=${FORMAT} ${SAMPLE} failed (${status}):\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${EXPECTED} ${OUTPUT} OUTPUT_VARIABLE difference)
  endif()
  message(FATAL_ERROR "m11view --format=${FORMAT} ${SAMPLE} differs from ${EXPECTED}:\n"
    "${difference}\nAfter a deliberate change run `make goldens` and check the difference.")
endif()
