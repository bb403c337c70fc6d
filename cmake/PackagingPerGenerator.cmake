# Read by CPack for each generator: the RPM carries the XScreenSaver drop-in
# besides what every Linux package carries, and names its packager (the
# package's contact). CPack variables only.
if(CPACK_GENERATOR STREQUAL "RPM")
  list(APPEND CPACK_COMPONENTS_ALL corvane_rpm)
  set(CPACK_RPM_COMPONENT_INSTALL ON)
  set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}")
endif()
