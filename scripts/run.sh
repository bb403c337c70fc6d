#!/usr/bin/env bash
# Builds Corvane and shows it: the Windows build under Wine when Corvane.scr
# exists (arguments are passed on: none for the settings dialog, /s for the
# saver, /p HWND for a preview), otherwise renders a frame with corvane-frame;
# with --linux first, the Linux program corvane with the arguments after it.
# Uses the current X display, or a virtual one (Xvfb) when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh

# `bash scripts/run.sh --linux [OPTION]...` runs corvane, the Linux program,
# instead (no option: its own window; --root, --no-rotation, --help).
if [ "${1:-}" = "--linux" ]; then
  shift
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$(nproc)" --target corvane
  if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    export DISPLAY=:77
    echo "No X display: running in the virtual display :77 (screenshot: DISPLAY=:77 import -window root shot.png)"
    sleep 1
  fi
  exec "$root/build/native/shell-x11/corvane" "$@"
fi

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"

scr=$(find build/win64 -name Corvane.scr -print -quit)
if [ -z "$scr" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$(nproc)" --target corvane-frame
  out="$root/build/frame-300.png"
  build/native/tools/corvane-frame/corvane-frame 1280x800 300 "$out"
  echo "Rendered frame 300 at 1280x800 into $out"
  exit 0
fi

export WINEPREFIX="${CORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/wineprefix}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  export DISPLAY=:77
  echo "No X display: running in the virtual display :77 (screenshot: DISPLAY=:77 import -window root shot.png)"
  sleep 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
fi
exec /usr/lib/wine/wine64 "$root/$scr" "$@"
