#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# native (plain, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer),
# the libFuzzer targets (clang) for CORVANE_FUZZ_SECONDS seconds each (default
# 25), win64 under Wine in a virtual X display, and the i686 build (compiled
# only: this machine cannot run 32-bit code).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

for preset in native native-asan native-tsan; do
  echo "== $preset"
  build "$preset"
  ctest --preset "$preset" -j "$jobs"
done

# The Linux program was built and tested with the native preset above (its
# tests carry the label x11: under XScreenSaver in Xvfb, and its .deb
# installed and removed again); make sure it was not left out for want of Xlib.
echo "== native: corvane, the Linux program for XScreenSaver"
test -x build/native/shell-x11/corvane || { echo "corvane was not built (Xlib or MIT-SHM headers missing?)"; exit 1; }
ctest --preset native -N -L x11 | tail -1

fuzz_seconds=${CORVANE_FUZZ_SECONDS:-25}
echo "== native-fuzz (libFuzzer, $fuzz_seconds s per target)"
cmake --preset native-fuzz -DCORVANE_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
cmake --build --preset native-fuzz -j "$jobs"
ctest --preset native-fuzz -j "$jobs"

echo "== win32 (i686, compiled and linked only)"
build win32
bash scripts/check-imports.sh build/win32
# Its release packages: the zip's and the MSI's contents and tables, and the
# MSI installed, upgraded and removed by 64-bit Wine. (Running the installed
# program needs a 32-bit Wine: configure with CORVANE_PACKAGE_WINE_LOADER.)
ctest --test-dir build/win32 -L package --output-on-failure

echo "== win64 (under Wine)"
build win64
bash scripts/check-imports.sh build/win64
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh
wine_session_start "$root/build/win64"
trap wine_session_stop EXIT
ctest --preset win64 -j "$jobs"
