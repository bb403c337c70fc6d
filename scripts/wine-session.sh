#!/usr/bin/env bash
# Sourced by the test scripts: a virtual X display and one wineserver kept
# alive for a whole test run, in a Wine prefix of the build's own.
# wine_session_start BUILD_DIR: 64-bit Wine (wine64).
# wine32_session_start BUILD_DIR: 32-bit Wine under qemu-user, through the
#   loader folder of scripts/install-i386-wine.sh (run that first).
# Both set DISPLAY, CORVANE_WINEPREFIX, and CORVANE_WINE_LOADER (the loader to
# run Windows programs with) and CORVANE_WINEARCH (win64 or win32) for the test
# helpers; wine_session_stop ends the session.

wine_session_start() {
  _wine_session_start "$1/wineprefix" /usr/lib/wine/wine64 win64
}

wine32_session_start() {
  local dir=${CORVANE_I386_WINE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/i386-wine}
  if [ ! -x "$dir/lib/wine/wine" ]; then
    echo "no 32-bit Wine loader in $dir: run scripts/install-i386-wine.sh" >&2
    return 1
  fi
  _wine_session_start "$1/wineprefix-win32" "$dir/lib/wine/wine" win32
}

# _wine_session_start PREFIX LOADER ARCH
_wine_session_start() {
  export CORVANE_WINEPREFIX=$1 CORVANE_WINE_LOADER=$2 CORVANE_WINEARCH=$3
  CORVANE_WINESERVER="$(dirname "$CORVANE_WINE_LOADER")/wineserver"
  [ -x "$CORVANE_WINESERVER" ] || CORVANE_WINESERVER=/usr/lib/wine/wineserver
  export WINEPREFIX="$CORVANE_WINEPREFIX" WINEARCH=$CORVANE_WINEARCH WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Xvfb picks a free display number itself and writes it once it takes
  # clients (-displayfd): no number is guessed from lock files, which another
  # server (another user's, another root's) need not have left where we look.
  local number_file n=""
  number_file=$(mktemp)
  Xvfb -screen 0 1280x800x24 -nolisten tcp -displayfd 3 3>"$number_file" >/dev/null 2>&1 &
  CORVANE_XVFB_PID=$!
  for _ in $(seq 300); do
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      n=$(head -n 1 "$number_file")
      break
    fi
    kill -0 "$CORVANE_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if [ -z "$n" ]; then
    echo "wine session: Xvfb did not come up within 30 s" >&2
    kill "$CORVANE_XVFB_PID" 2>/dev/null || true
    CORVANE_XVFB_PID=""
    return 1
  fi
  export DISPLAY=":$n"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$CORVANE_WINE_LOADER" wineboot -i >/dev/null 2>&1 || true
    "$CORVANE_WINESERVER" -w
  fi
  "$CORVANE_WINESERVER" -p
  # The display has no window manager: Wine places, sizes and focuses its
  # windows itself (otherwise a maximised window keeps its restored X size
  # and an activated window never gets the keyboard focus).
  "$CORVANE_WINE_LOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  # Start Wine's own services now, detached from our output: a service that
  # a test's first Wine process started would keep that test's pipes open.
  "$CORVANE_WINE_LOADER" wineboot >/dev/null 2>&1 </dev/null || true
}

wine_session_stop() {
  "${CORVANE_WINESERVER:-/usr/lib/wine/wineserver}" -k 2>/dev/null || true
  [ -n "${CORVANE_XVFB_PID:-}" ] && kill "$CORVANE_XVFB_PID" 2>/dev/null || true
  CORVANE_XVFB_PID=""
  unset CORVANE_WINE_LOADER CORVANE_WINEARCH CORVANE_WINEPREFIX
}
