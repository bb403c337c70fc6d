#!/usr/bin/env bash
# Fails when a Windows executable of a build imports a DLL that is not part of
# Windows itself (every program we ship or test must be one self-contained
# file), or when a 32-bit one is not large-address-aware (PE characteristic
# 0x0020: under 64-bit Windows such a program keeps 2 GiB of address space
# instead of 4, too little for the bitmaps of large or several monitors).
set -euo pipefail
build_dir=$1
allowed='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|uxtheme|psapi|version|shlwapi|winmm|ntdll|api-ms-win-.*|ucrtbase)\.dll$'
# The objdump that matches the file's machine (x86-64 or i386).
objdump_for() {
  if file -b "$1" | grep -q 'x86-64'; then
    x86_64-w64-mingw32-objdump "${@:2}"
  else
    i686-w64-mingw32-objdump "${@:2}"
  fi
}

status=0
count=0
while IFS= read -r -d '' exe; do
  count=$((count + 1))
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed"; then
      echo "$exe imports $dll, which is not a Windows system DLL"
      status=1
    fi
  done < <(objdump_for "$exe" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  if file -b "$exe" | grep -q 'Intel 80386'; then
    characteristics=$(objdump_for "$exe" -p "$exe" | sed -n 's/^Characteristics 0x\([0-9a-fA-F]*\)$/\1/p')
    if [ -z "$characteristics" ] || (( (16#$characteristics & 0x20) == 0 )); then
      echo "$exe is not large-address-aware (characteristics 0x${characteristics:-?})"
      status=1
    fi
  fi
done < <(find "$build_dir" \( -name '*.exe' -o -name '*.scr' \) -not -path '*/wineprefix*/*' -not -path '*/CMakeFiles/*' -print0)
if [ "$count" -eq 0 ]; then
  echo "no Windows executable found in $build_dir"
  exit 1
fi
[ "$status" -eq 0 ] && echo "imports of $count executables in $build_dir: only Windows system DLLs; every 32-bit one large-address-aware"
exit "$status"
