# Read by cpack before each package (CPACK_PROJECT_CONFIG_FILE): the time of
# every member comes from SOURCE_DATE_EPOCH, the configured one unless the
# caller gave another. Must not depend on anything but CPack's own variables.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_CORVANE_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CORVANE_SOURCE_DATE_EPOCH}")
endif()
