# Runs COMMAND (a list) and fails unless it exits with EXPECTED.
# Used by CTest for programs whose exit codes are part of their interface.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${result}" STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "exit code ${result}, expected ${EXPECTED}\n${out}${err}")
endif()
message(STATUS "exit code ${result}\n${err}")
