# The Debian package of the Linux programs: corvane_<version>_<arch>.deb with
# the XScreenSaver program in /usr/libexec/xscreensaver and its option
# description in /usr/share/xscreensaver/config, and, when it is built, the
# Wayland program corvane-wayland in /usr/bin. Included by shell-x11/ only
# (Linux builds).
# Build it with `cpack --config build/native/CPackConfig.cmake` (after the build).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane")
# The maintainer named in the package and its changelog: set it to the
# address that answers for the package you ship.
set(CORVANE_DEB_MAINTAINER "Corvane developers <maintainers@corvane.example>" CACHE STRING
  "Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT "${CORVANE_DEB_MAINTAINER}")
# The synopsis must not start with the package's name; the long description
# is lines of at most 80 characters (CPack indents each by one space).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated colour-cycling field pattern for XScreenSaver and Wayland")
set(CPACK_PACKAGE_DESCRIPTION "Corvane XE fills the screen with an animated, colour-cycling field pattern,
computed afresh for every pixel of every frame in bands rendered by one
thread per processor. Choose Corvane XE in the settings of XScreenSaver or
MATE's screen saver, or run corvane-wayland from an idle daemon such as
swayidle or hypridle.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the programs and the description, whatever else the build installs.
set(CPACK_COMPONENTS_ALL corvane)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # corvane_<version>_<arch>.deb
# The programs' architecture: this machine's (dpkg's answer) unless the
# toolchain builds for another (arm64); Depends are then computed from that
# architecture's libraries (its multiarch packages).
if(CORVANE_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CORVANE_DEB_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs link (libx11-6, libxext6, libwayland-client0,
# libxkbcommon0, libdecor-0-0, libsystemd0, libc6, libstdc++6, libgcc-s1).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver")

# What Debian asks of every package: its copyright file (what the program
# carries and under which licences) and its changelog, compressed to the
# maximum and without a time stamp, in /usr/share/doc/corvane.
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nf --keep ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(corvane_deb_doc ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION share/doc/corvane COMPONENT corvane)

include(${PROJECT_SOURCE_DIR}/cmake/ReproduciblePackages.cmake)
include(CPack)
