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
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Corvane XE, a colour-cycling field pattern for XScreenSaver and Wayland")
set(CPACK_PACKAGE_DESCRIPTION
  "An animated, colour-cycling field pattern computed afresh for every pixel of every frame, in bands rendered by one thread per processor. Choose Corvane XE in the settings of XScreenSaver, or run corvane-wayland from an idle daemon such as swayidle or hypridle.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the programs and the description, whatever else the build installs.
set(CPACK_COMPONENTS_ALL corvane)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # corvane_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs link (libx11-6, libxext6, libwayland-client0,
# libxkbcommon0, libc6, libstdc++6, libgcc-s1).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver")

include(${PROJECT_SOURCE_DIR}/cmake/ReproduciblePackages.cmake)
include(CPack)
