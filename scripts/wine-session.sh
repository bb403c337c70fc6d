#!/usr/bin/env bash
# Sourced by the test scripts: a virtual X display and one wineserver kept
# alive for a whole test run, in a Wine prefix of the build's own.
# wine_session_start BUILD_DIR sets DISPLAY and CORVANE_WINEPREFIX; wine_session_stop ends both.

wine_session_start() {
  local build_dir=$1
  export CORVANE_WINEPREFIX="$build_dir/wineprefix"
  export WINEPREFIX="$CORVANE_WINEPREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  CORVANE_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
  fi
  /usr/lib/wine/wineserver -p
  # The display has no window manager: Wine places, sizes and focuses its
  # windows itself (otherwise a maximised window keeps its restored X size
  # and an activated window never gets the keyboard focus).
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  # Start Wine's own services now, detached from our output: a service that
  # a test's first Wine process started would keep that test's pipes open.
  /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null || true
}

wine_session_stop() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "${CORVANE_XVFB_PID:-}" ] && kill "$CORVANE_XVFB_PID" 2>/dev/null || true
}
