#!/usr/bin/env bash
# Runs a Windows program of the win64 build under 64-bit Wine, in the test
# prefix (CORVANE_WINEPREFIX, created on first use). Used by CTest as the
# emulator of every Windows test executable.
set -euo pipefail
export WINEPREFIX="${CORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/wineprefix}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi
exec /usr/lib/wine/wine64 "$@"
