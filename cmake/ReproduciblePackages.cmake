# What keeps every package CPack makes (zip, .deb, .rpm) the same, byte for
# byte, from the same sources: one time for every member, taken from
# SOURCE_DATE_EPOCH or else the last commit's time, and the same permissions
# whatever the umask. Include it before include(CPack); it also gives
# CORVANE_SOURCE_DATE_EPOCH to the packaging rules that CPack does not run (the MSI).

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CORVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE CORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    # No history (a source archive): a fixed time, still the same in every build.
    set(CORVANE_SOURCE_DATE_EPOCH 315532800)
  endif()
endif()
if(NOT CORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$" OR CORVANE_SOURCE_DATE_EPOCH LESS 315532800)
  # Zip members keep DOS times, which start in 1980.
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds from 1980 on, not '${CORVANE_SOURCE_DATE_EPOCH}'")
endif()

# CPack writes archive members with the time in SOURCE_DATE_EPOCH; a plain
# `cpack` gets the configured one (cpack-reproducible-env.cmake, which then
# reads the project's own per-generator file, if one was set before). Its
# staging tree gets fixed permissions.
set(CPACK_CORVANE_SOURCE_DATE_EPOCH ${CORVANE_SOURCE_DATE_EPOCH})
if(CPACK_PROJECT_CONFIG_FILE AND NOT CPACK_PROJECT_CONFIG_FILE STREQUAL "${CMAKE_CURRENT_LIST_DIR}/cpack-reproducible-env.cmake")
  set(CPACK_CORVANE_NEXT_CONFIG_FILE ${CPACK_PROJECT_CONFIG_FILE})
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-reproducible-env.cmake)
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-normalize-staging.cmake)
