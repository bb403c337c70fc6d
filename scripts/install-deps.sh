#!/usr/bin/env bash
# Installs, with apt, everything the builds and tests need on a Debian 12
# machine: compilers (GCC, clang with libFuzzer, mingw-w64), CMake, Ninja,
# GoogleTest, Google Benchmark, stb, Wine, Xvfb, Xephyr (two-monitor tests),
# xdotool, ImageMagick, Xlib, XScreenSaver and MATE's screen saver (the Linux
# program), lintian (its .deb), rpm and rpmlint (its RPM), libwayland, sd-bus
# and headless sway, KWin and GNOME Shell (the Wayland program), wixl and
# msitools (the MSI),
# osslsigncode (signed releases), for the 32-bit runs multilib GCC,
# qemu-user and 32-bit Wine, and for the 64-bit ARM builds GCC's aarch64 cross
# compiler with Debian's arm64 -cross libraries and the arm64 multiarch
# libraries the Linux programs link.
# Does nothing when all is there.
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
  # MATE's screen saver and what runs it (a D-Bus session bus, dconf settings
  # and the gsettings command that sets them), desktop-file-validate, and
  # rpmbuild and rpmlint for the RPM.
  mate-screensaver dbus dbus-x11 dconf-gsettings-backend libglib2.0-bin desktop-file-utils rpm rpmlint
  # The Wayland program: libwayland, its scanner and protocols, xkbcommon;
  # headless sway, grim, wtype and swayidle for its tests.
  libwayland-dev wayland-protocols libxkbcommon-dev libsystemd-dev pkg-config sway grim wtype swayidle
  # A window's decorations where the compositor draws none: libdecor and its plugin.
  libdecor-0-dev libdecor-0-plugin-1-cairo
  # Its tests on KDE Plasma's and GNOME's compositors, headless: KWin (and Qt's
  # Wayland platform it runs its own clients with), GNOME Shell, and D-Bus
  # from Python for their screenshots, GNOME's input and the stand-in
  # session manager's service (GLib's main loop); GTK 3's bindings for the
  # plain window a cursor is seen over.
  # KWin's own window decorations (Breeze), as Plasma has them: without them
  # it answers xdg-decoration with server-side decorations it cannot draw.
  kwin-wayland kwin-style-breeze qtwayland5 gnome-shell python3-dbus python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0
  # Debian's own checker of its .deb.
  lintian
  # The Debian 13 root of the newer compositors' and Wine's tests.
  debootstrap
  # Two monitors for the saver under Wine: Xephyr nested in Xvfb.
  xserver-xephyr libxfixes3
  # 32-bit runs by emulation: GCC 12's 32-bit libraries and start files (not
  # the gcc-multilib metapackage, which the aarch64 cross compiler conflicts
  # with; the i686 toolchain finds the kernel headers without its
  # /usr/include/asm link).
  gcc-12-multilib g++-12-multilib qemu-user-static
  # 64-bit ARM, built with GCC's aarch64 cross compiler (Debian's -cross
  # libraries come with it) and run under qemu-aarch64-static.
  g++-12-aarch64-linux-gnu binutils-aarch64-linux-gnu
  # The Linux programs for arm64: Xlib and MIT-SHM, libwayland and xkbcommon
  # of the arm64 architecture beside the amd64 ones (Debian multiarch; nothing
  # of amd64 is replaced; wayland-scanner stays this machine's, libwayland-bin).
  # They run under qemu-aarch64 with the arm64 loader, libc and C++ library,
  # which dpkg-shlibdeps also reads for the arm64 .deb's Depends.
  libx11-dev:arm64 libxext-dev:arm64 libwayland-dev:arm64 libxkbcommon-dev:arm64 libdecor-0-dev:arm64
  libsystemd-dev:arm64
  libc6:arm64 libstdc++6:arm64 libgcc-s1:arm64
  # Google Benchmark for arm64: corvane-bench of a dynamic arm64 build, run by
  # hand under the emulator (to see that it runs; its times there say nothing).
  libbenchmark-dev:arm64
)
# Windows release packages: wixl builds the MSI, msitools edits and reads it,
# libmsi's introspection data lets the build set the MSI's summary.
packages+=(wixl msitools gir1.2-libmsi-1.0 python3-gi)
# Releases: signing (osslsigncode, openssl for the tests' throwaway key),
# the manifests' schema checks, the clones the rebuild test builds in.
packages+=(osslsigncode openssl python3-jsonschema python3-yaml git)

# Removed if there: the multilib metapackages, which the aarch64 cross
# compiler conflicts with (GCC 12's own multilib packages above stay).
conflicting=(gcc-multilib g++-multilib)

# (A package of several architectures answers once for each.)
installed() {
  case "$(dpkg-query -W -f='${Status} ' "$1" 2>/dev/null)" in
    *"install ok installed"*) return 0 ;;
  esac
  return 1
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
removed=()
for p in "${conflicting[@]}"; do
  ! installed "$p" || removed+=("$p")
done
if [ "${#missing[@]}" -eq 0 ] && [ "${#removed[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}${removed[*]:+; removing: ${removed[*]}}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
$SUDO apt-get update -qq
# In one transaction (apt's "package-" removes), so that the cross compiler
# never waits on the conflict.
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" "${removed[@]/%/-}" >/dev/null
