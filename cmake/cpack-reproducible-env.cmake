# Read by cpack before each package (CPACK_PROJECT_CONFIG_FILE): the time of
# every member comes from SOURCE_DATE_EPOCH, the configured one unless the
# caller gave another; rpmbuild takes its build time and member times from it
# and names no build host. Then the project's own per-generator settings.
# Must not depend on anything but CPack's own variables.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_CORVANE_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CORVANE_SOURCE_DATE_EPOCH}")
endif()
if(CPACK_CORVANE_NEXT_CONFIG_FILE)
  include(${CPACK_CORVANE_NEXT_CONFIG_FILE})
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
endif()
