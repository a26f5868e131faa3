# Regenerates a generated table (GENERATOR TOOL > OUT) and fails, showing the difference, when it
# is not the one committed (TABLE).
execute_process(COMMAND /usr/bin/python3 ${GENERATOR} ${TOOL} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (exit ${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${TABLE} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${TABLE} ${OUT})
  message(FATAL_ERROR "${TABLE} is not what ${GENERATOR} makes now: regenerate it")
endif()
