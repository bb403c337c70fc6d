#!/usr/bin/env bash
# Installs, with apt, everything the builds and tests need on a Debian 12
# machine: compilers (GCC, clang with libFuzzer, mingw-w64), CMake, Ninja,
# GoogleTest, Google Benchmark, stb, Wine, Xvfb, Xephyr (two-monitor tests),
# xdotool, ImageMagick, Xlib, XScreenSaver and lintian (the Linux program), wixl and
# msitools (the MSI), and for the 32-bit runs multilib GCC, qemu-user and
# 32-bit Wine. Does nothing when all is there.
set -euo pipefail

# 32-bit execution by emulation: 32-bit Wine, qemu-user 10 and its Wine loader folder.
bash "$(dirname "$0")/install-i386-wine.sh"

packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev
  googletest libbenchmark-dev libstb-dev
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 xvfb xdotool imagemagick x11-utils file python3
  # The Linux program: Xlib and MIT-SHM, XScreenSaver for its tests, strace
  # for the exit codes of programs the daemon starts.
  libx11-dev libxext-dev xscreensaver xscreensaver-data strace
  # Debian's own checker of its .deb.
  lintian
  # Two monitors for the saver under Wine: Xephyr nested in Xvfb.
  xserver-xephyr libxfixes3
  # 32-bit runs by emulation.
  gcc-multilib g++-multilib qemu-user-static
)
# Windows release packages: wixl builds the MSI, msitools edits and reads it.
packages+=(wixl msitools)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
