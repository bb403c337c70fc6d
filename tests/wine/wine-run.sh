#!/usr/bin/env bash
# Runs a Windows program of a Windows build under Wine, in the test prefix
# (CORVANE_WINEPREFIX, created on first use). Used by CTest as the emulator of
# every Windows test executable: 64-bit Wine for win64; with --win32 first,
# 32-bit Wine under qemu-user (the loader of scripts/install-i386-wine.sh).
# A Wine session of the same kind (scripts/wine-session.sh) names its loader in
# CORVANE_WINE_LOADER and CORVANE_WINEARCH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--win32" ]; then
  shift
  arch=win32
  loader=${CORVANE_I386_WINE_DIR:-$here/../../build/i386-wine}/lib/wine/wine
  default_prefix=wineprefix-win32
else
  arch=win64
  loader=/usr/lib/wine/wine64
  default_prefix=wineprefix
fi
if [ "${CORVANE_WINEARCH:-}" = "$arch" ] && [ -n "${CORVANE_WINE_LOADER:-}" ]; then
  loader=$CORVANE_WINE_LOADER
fi
export WINEPREFIX="${CORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane/$default_prefix}"
export WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot -i >/dev/null 2>&1
  "$(dirname "$loader")/wineserver" -w
fi
exec "$loader" "$@"
