# `cmake --install` puts the program and its option description where
# XScreenSaver looks, its freedesktop entry (naming the installed program,
# valid for desktop-file-validate) where MATE's saver looks and the drop-in
# line Fedora's XScreenSaver reads, under the prefix, and corvane-wayland in
# bin/ when the build made it.
# Run with -DBUILD_DIR=... -DPREFIX=... [-DWAYLAND=1]
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE code OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with ${code}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected libexec/xscreensaver/corvane share/applications/screensavers/corvane.desktop
  share/doc/corvane/changelog.gz share/doc/corvane/copyright
  share/xscreensaver/config/corvane.xml share/xscreensaver/hacks.conf.d/corvane.conf)
if(WAYLAND)
  list(PREPEND expected bin/corvane-wayland)
endif()
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()
execute_process(COMMAND ${PREFIX}/libexec/xscreensaver/corvane --help RESULT_VARIABLE code OUTPUT_VARIABLE usage)
if(NOT code EQUAL 0 OR NOT usage MATCHES "--no-rotation")
  message(FATAL_ERROR "the installed program does not run: ${code}")
endif()
if(WAYLAND)
  execute_process(COMMAND ${PREFIX}/bin/corvane-wayland --help RESULT_VARIABLE code OUTPUT_VARIABLE usage)
  if(NOT code EQUAL 0 OR NOT usage MATCHES "--background")
    message(FATAL_ERROR "the installed corvane-wayland does not run: ${code}")
  endif()
endif()
set(desktop ${PREFIX}/share/applications/screensavers/corvane.desktop)
file(STRINGS ${desktop} exec REGEX "Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/libexec/xscreensaver/corvane --root;TryExec=${PREFIX}/libexec/xscreensaver/corvane")
  message(FATAL_ERROR "corvane.desktop runs ${exec}")
endif()
find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND ${validate} ${desktop} RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT code EQUAL 0 OR said MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate ${desktop}: ${said}")
endif()
file(REMOVE_RECURSE ${PREFIX})
