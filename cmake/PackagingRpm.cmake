# The RPM package of the Linux program (Fedora, openSUSE): the program, its
# option description, its freedesktop entry and the drop-in line from which
# their XScreenSaver builds its list of programs; the list is rebuilt after
# install and removal where the system has update-xscreensaver-hacks.
# Included by shell-x11/ after SaverListing.cmake, before CPack.
# Build it with `cpack -G RPM --config build/native/CPackConfig.cmake`.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)  # corvane-<version>-1.<arch>.rpm
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-Corvane")
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Graphics")
set(CPACK_RPM_PACKAGE_URL "https://corvane.localhost/")
set(CPACK_RPM_PACKAGE_SUMMARY "${CORVANE_SAVER_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CORVANE_SAVER_DESCRIPTION}")
set(CPACK_RPM_POST_INSTALL_SCRIPT_FILE ${PROJECT_SOURCE_DIR}/packaging/linux/rpm-refresh-hacks.sh)
set(CPACK_RPM_POST_UNINSTALL_SCRIPT_FILE ${PROJECT_SOURCE_DIR}/packaging/linux/rpm-refresh-hacks.sh)
# The system's folders belong to the system's packages.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/libexec /usr/share/applications /usr/share/man /usr/share/man/man1)

# The drop-in goes into the RPM only: Debian's XScreenSaver has no such folder.
install(FILES ${CORVANE_LISTING_OUT}/${CORVANE_SAVER_PROGRAM}.conf DESTINATION share/xscreensaver/hacks.conf.d
  COMPONENT corvane_rpm)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingPerGenerator.cmake)
