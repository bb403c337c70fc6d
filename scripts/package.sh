#!/usr/bin/env bash
# Builds the release packages of Corvane XE into dist/: for win32 (the
# shipping 32-bit build) and win64, a zip (Corvane.scr, README.txt,
# THIRD-PARTY-NOTICES.txt) and a per-user MSI, named
# Corvane-<version>-<win32|win64>.<zip|msi>. The version is the project's
# (project() in CMakeLists.txt). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
rm -rf dist
mkdir -p dist
for preset in win32 win64; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  rm -rf build/"$preset"/packages  # only this version's packages are copied
  cmake --build --preset "$preset" -j "$(nproc)" --target packages
  cp build/"$preset"/packages/Corvane-*-"$preset".zip build/"$preset"/packages/Corvane-*-"$preset".msi dist/
done
ls -l dist
