#!/usr/bin/env bash
# Checks the Windows executables of a build, as objdump reads their PE headers:
# - every executable imports only Windows system DLLs: each program we ship or
#   test is one self-contained file;
# - a shipped executable (Corvane.scr, and corvane-saver-choice.exe, which the
#   MSI runs from a temporary folder) imports at load time only DLLs that
#   cannot be planted beside it: the KnownDLLs that Windows 7 and every later
#   version always map from System32 (and ntdll, which the loader maps before
#   anything). Any other DLL (uxtheme, comctl32, version, winmm, dwmapi, ...)
#   is searched for beside the program first, or loads one that is: such a
#   DLL must be loaded at run time, after the program has restricted its
#   search to System32;
# - a shipped executable has address-space layout randomisation with its
#   relocations kept (DYNAMIC_BASE, no RELOCS_STRIPPED), no-execute data
#   (NX_COMPAT), and on x64 high-entropy addresses (HIGH_ENTROPY_VA);
# - a shipped executable and every screen saver (.scr) is a program of the
#   GUI subsystem: one of the console subsystem would open a console window
#   beside the saver;
# - a shipped executable runs without asking for elevation: its manifest says
#   asInvoker, and no word from which Windows guesses an installer
#   ("install", "setup", "update", "patch") is in its name or version strings
#   (tests/package/pe_version.py reads them);
# - every 32-bit executable is large-address-aware (PE characteristic 0x0020:
#   under 64-bit Windows such a program keeps 2 GiB of address space instead
#   of 4, too little for the bitmaps of large or several monitors).
# Prints the flags of every executable, one line each.
# Usage: check-imports.sh BUILD_DIR
set -euo pipefail
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
system='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|uxtheme|psapi|version|shlwapi|winmm|ntdll|api-ms-win-.*|ucrtbase)\.dll$'
known='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|comdlg32|psapi|shlwapi|imm32|rpcrt4|setupapi|ntdll)\.dll$'
shipped='^(Corvane\.scr|corvane-saver-choice\.exe)$'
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
fail() {
  echo "$1"
  status=1
}
while IFS= read -r -d '' exe; do
  count=$((count + 1))
  headers=$(objdump_for "$exe" -p "$exe")
  x64=no
  file -b "$exe" | grep -q 'x86-64' && x64=yes
  is_shipped=no
  basename "$exe" | grep -Eq "$shipped" && is_shipped=yes
  while read -r dll; do
    [ -n "$dll" ] || continue
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if ! echo "$lower" | grep -Eq "$system"; then
      fail "$exe imports $dll, which is not a Windows system DLL"
    elif [ "$is_shipped" = yes ] && ! echo "$lower" | grep -Eq "$known"; then
      fail "$exe imports $dll at load time: a $dll beside it would be loaded instead"
    fi
  done < <(echo "$headers" | sed -n 's/^\s*DLL Name: //p')

  characteristics=$(echo "$headers" | sed -n 's/^Characteristics 0x\([0-9a-fA-F]*\)$/\1/p')
  dll_characteristics=$(echo "$headers" | sed -n 's/^DllCharacteristics\s*\([0-9a-fA-F]*\)$/\1/p')
  characteristics=$((16#${characteristics:-0})) dll_characteristics=$((16#${dll_characteristics:-0}))
  flags=""
  (( dll_characteristics & 0x40 )) && (( (characteristics & 0x1) == 0 )) && flags+=" DYNAMIC_BASE"
  (( dll_characteristics & 0x100 )) && flags+=" NX_COMPAT"
  (( dll_characteristics & 0x20 )) && flags+=" HIGH_ENTROPY_VA"
  (( characteristics & 0x20 )) && flags+=" LARGE_ADDRESS_AWARE"
  echo "${exe#"$build_dir"/}:${flags:- none}"
  if [ "$is_shipped" = yes ]; then
    for flag in DYNAMIC_BASE NX_COMPAT; do
      [[ "$flags " == *" $flag "* ]] || fail "$exe lacks $flag"
    done
    [ "$x64" = no ] || [[ "$flags " == *" HIGH_ENTROPY_VA "* ]] || fail "$exe lacks HIGH_ENTROPY_VA"
  fi
  if [ "$is_shipped" = yes ]; then
    while IFS= read -r problem; do
      fail "$exe: $problem"
    done < <(/usr/bin/python3 "$here/../tests/package/pe_version.py" elevation "$exe" || true)
  fi
  if [ "$is_shipped" = yes ] || [[ "$exe" == *.scr ]]; then
    subsystem=$(echo "$headers" | sed -n 's/^Subsystem\s*\([0-9a-fA-F]*\).*$/\1/p')
    [ "$((16#${subsystem:-0}))" -eq 2 ] || fail "$exe is not a program of the GUI subsystem (subsystem ${subsystem:-unknown})"
  fi
  if [ "$x64" = no ] && [[ "$flags " != *" LARGE_ADDRESS_AWARE "* ]]; then
    fail "$exe is not large-address-aware"
  fi
done < <(find "$build_dir" \( -name '*.exe' -o -name '*.scr' \) -not -path '*/wineprefix*/*' -not -path '*/CMakeFiles/*' -print0)
if [ "$count" -eq 0 ]; then
  echo "no Windows executable found in $build_dir"
  exit 1
fi
[ "$status" -eq 0 ] && echo "$count executables in $build_dir: only Windows system DLLs imported; the shipped ones import none that could be planted, have their security flags and run as the invoker; the shipped ones and every .scr are GUI programs; every 32-bit one large-address-aware"
exit "$status"
