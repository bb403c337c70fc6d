#!/usr/bin/env bash
# Fails when a 32-bit Windows executable of a build is not large-address-aware
# (PE characteristic 0x0020): under 64-bit Windows such a program keeps 2 GiB of
# address space instead of 4, too little for the bitmaps of large or several
# monitors. Reads the PE headers with the build's objdump; no project code.
set -euo pipefail
build_dir=$1

status=0
count=0
while IFS= read -r -d '' exe; do
  file -b "$exe" | grep -q 'Intel 80386' || continue
  count=$((count + 1))
  characteristics=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^Characteristics 0x\([0-9a-fA-F]*\)$/\1/p')
  if [ -z "$characteristics" ] || (( (16#$characteristics & 0x20) == 0 )); then
    echo "$exe is not large-address-aware (characteristics 0x${characteristics:-?})"
    status=1
  fi
done < <(find "$build_dir" \( -name '*.exe' -o -name '*.scr' \) -not -path '*/wineprefix*' -not -path '*/CMakeFiles/*' -print0)
if [ "$count" -eq 0 ]; then
  echo "no 32-bit Windows executable found in $build_dir"
  exit 1
fi
[ "$status" -eq 0 ] && echo "all $count 32-bit executables in $build_dir are large-address-aware"
exit "$status"
