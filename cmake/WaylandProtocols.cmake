# Wayland for the native build: finds libwayland-client, wayland-scanner,
# wayland-protocols, xkbcommon, libdecor and libsystemd's sd-bus (GNOME's idle
# time on the session bus) (CORVANE_WAYLAND_FOUND when all are there), and
# corvane_wayland_protocol(TARGET XML), which adds the scanner's client header
# and glue code of one protocol description to TARGET (header folder public).
find_package(PkgConfig QUIET)
set(CORVANE_WAYLAND_FOUND OFF)
if(PkgConfig_FOUND)
  pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
  pkg_check_modules(XKBCOMMON QUIET IMPORTED_TARGET xkbcommon)
  pkg_check_modules(LIBDECOR QUIET IMPORTED_TARGET libdecor-0)
  pkg_check_modules(LIBSYSTEMD QUIET IMPORTED_TARGET libsystemd)
  pkg_check_modules(WAYLAND_PROTOCOLS QUIET wayland-protocols)
  pkg_check_modules(WAYLAND_SCANNER_PKG QUIET wayland-scanner)
  if(WAYLAND_PROTOCOLS_FOUND)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  endif()
  if(WAYLAND_SCANNER_PKG_FOUND)
    pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
  endif()
  if(WAYLAND_CLIENT_FOUND AND XKBCOMMON_FOUND AND LIBDECOR_FOUND AND LIBSYSTEMD_FOUND AND WAYLAND_PROTOCOLS_DIR
     AND WAYLAND_SCANNER)
    set(CORVANE_WAYLAND_FOUND ON)
  endif()
endif()

function(corvane_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  # One folder per target: two targets may carry the same protocol.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
