#!/usr/bin/env bash
# Fails when a Windows executable of a build imports a DLL that is not part of
# Windows itself: every program we ship or test must be one self-contained file.
set -euo pipefail
build_dir=$1
allowed='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|uxtheme|psapi|version|shlwapi|winmm|ntdll|api-ms-win-.*|ucrtbase)\.dll$'
objdump=$(ls /usr/bin/*-w64-mingw32-objdump | head -n1)
status=0
while IFS= read -r -d '' exe; do
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed"; then
      echo "$exe imports $dll, which is not a Windows system DLL"
      status=1
    fi
  done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$build_dir" \( -name '*.exe' -o -name '*.scr' \) -not -path '*/wineprefix/*' -print0)
[ "$status" -eq 0 ] && echo "imports of $build_dir: only Windows system DLLs"
exit "$status"
