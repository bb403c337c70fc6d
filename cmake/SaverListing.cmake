# The Linux program as every list of screen savers names it: XScreenSaver's
# option description (XML), the freedesktop entry that MATE's saver reads, the
# line of XScreenSaver's `programs:` list (in ~/.xscreensaver through
# `corvane --install-xscreensaver`, and as the drop-in that Fedora's and
# openSUSE's XScreenSaver read) all come from the variables below. Included
# by shell-x11/ only; installs into the component `corvane`.
set(CORVANE_SAVER_NAME "Corvane XE")
set(CORVANE_SAVER_PROGRAM corvane)
set(CORVANE_SAVER_ARGS --root)
set(CORVANE_SAVER_SUMMARY "${PROJECT_DESCRIPTION}")
set(CORVANE_SAVER_DESCRIPTION
"An animated, colour-cycling field pattern, computed afresh for every pixel
of every frame in 80-bit extended arithmetic, in bands of rows rendered by
one thread per processor at 25 frames per second. Its scale rises and falls
over about five and a half minutes; with rotation on, the sampling grid also
turns a little further every frame.")

# Where XScreenSaver looks for programs and option descriptions (Debian,
# Fedora and openSUSE alike, under the prefix /usr).
set(CORVANE_SAVER_DIR libexec/xscreensaver)
set(CORVANE_SAVER_CONFIG_DIR share/xscreensaver/config)
# The freedesktop entry names the program by its full path, known when it is
# installed (`cmake --install --prefix`, or /usr in the packages): it is
# configured twice, the path last.
set(CORVANE_SAVER_PATH @CORVANE_SAVER_PATH@)

# XScreenSaver runs programs by name from its own folder; the entry's name is
# quoted, the entry ends in \n and goes on to the next line.
set(CORVANE_SAVER_ENTRY "  \"${CORVANE_SAVER_NAME}\"  ${CORVANE_SAVER_PROGRAM} ${CORVANE_SAVER_ARGS} \\n\\")
string(REPLACE "\\" "\\\\" CORVANE_SAVER_ENTRY_C "${CORVANE_SAVER_ENTRY}")
string(REPLACE "\"" "\\\"" CORVANE_SAVER_ENTRY_C "${CORVANE_SAVER_ENTRY_C}")

set(listing_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(CORVANE_LISTING_OUT ${PROJECT_BINARY_DIR}/listing)
foreach(file ${CORVANE_SAVER_PROGRAM}.xml ${CORVANE_SAVER_PROGRAM}.desktop ${CORVANE_SAVER_PROGRAM}.conf SaverEntry.h)
  string(REPLACE "${CORVANE_SAVER_PROGRAM}." "corvane." template ${file})
  configure_file(${listing_dir}/${template}.in ${CORVANE_LISTING_OUT}/${file} @ONLY)
endforeach()

install(FILES ${CORVANE_LISTING_OUT}/${CORVANE_SAVER_PROGRAM}.xml DESTINATION ${CORVANE_SAVER_CONFIG_DIR}
  COMPONENT corvane)
install(CODE "
  set(CORVANE_SAVER_PATH \"\${CMAKE_INSTALL_PREFIX}/${CORVANE_SAVER_DIR}/${CORVANE_SAVER_PROGRAM}\")
  configure_file(${CORVANE_LISTING_OUT}/${CORVANE_SAVER_PROGRAM}.desktop
    ${CORVANE_LISTING_OUT}/installed/${CORVANE_SAVER_PROGRAM}.desktop @ONLY)
  file(INSTALL ${CORVANE_LISTING_OUT}/installed/${CORVANE_SAVER_PROGRAM}.desktop
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications/screensavers\")" COMPONENT corvane)
