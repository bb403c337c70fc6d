#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
# native (plain, AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer),
# the libFuzzer targets (clang) for CORVANE_FUZZ_SECONDS seconds each (default
# 25), win64 under Wine in a virtual X display, and the 32-bit builds by
# emulation: linux-i686 under qemu-i386, win32 under 32-bit Wine on qemu-user,
# and the 64-bit ARM build (linux-aarch64) under qemu-aarch64; last, in a
# Debian 13 root, the Wayland program on sway 1.10 and labwc and the Windows
# preview under Wine 10.
# Usage: test.sh [STAGE]...  with no stage, all of them, in this order:
#   layers native native-asan native-tsan native-fuzz linux-i686 linux-aarch64
#   win32 win64 (with the release, in its Wine session) debian13
# A stage named alone runs as in the whole run; linux-aarch64 compares with the
# native build's frame tool and .deb, made for it when native is not named.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

all_stages=(layers native native-asan native-tsan native-fuzz linux-i686 linux-aarch64 win32 win64 debian13)
stages=("$@")
[ "${#stages[@]}" -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  case " ${all_stages[*]} " in
    *" $stage "*) ;;
    *) echo "unknown stage '$stage'; the stages: ${all_stages[*]}"; exit 2 ;;
  esac
done
selected() {
  local stage
  for stage in "${stages[@]}"; do [ "$stage" = "$1" ] && return 0; done
  return 1
}

bash scripts/install-deps.sh

# The Debian 13 root is made while the builds below use the processors (it
# waits on the network and the disk); its stage at the end waits for it.
debian13_root=$root/build/debian13-root
debian13_log=$root/build/debian13-root.log
debian13_packages=(python3 strace dbus-daemon sway swayidle grim wtype labwc wlr-randr wlrctl wayland-utils weston libdecor-0-plugin-1-cairo imagemagick wine wine64 xvfb xdotool x11-utils)
mkdir -p build
if selected debian13; then
  bash scripts/debian13-root.sh make "$debian13_root" "${debian13_packages[@]}" >"$debian13_log" 2>&1 &
  debian13_pid=$!
  debian13_started=$SECONDS
fi

# Cheap, so first: every include stays in its layer (engine, shells, platform backends).
if selected layers; then
  echo "== layers"
  python3 scripts/check-layers.py
fi

jobs=$(nproc)
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

native_presets=()
for preset in native native-asan native-tsan; do
  selected "$preset" || continue
  native_presets+=("$preset")
  echo "== $preset"
  build "$preset"
  ctest --preset "$preset" -j "$jobs"
done

# The Linux program was built and tested with the three presets above (its
# tests carry the label x11: its backend and the program in Xvfb in all
# three; in the plain one also under XScreenSaver, its .deb installed, run in
# XScreenSaver and MATE's saver and removed again, its .rpm checked with
# rpmlint); make sure it was not left out for want of Xlib.
if [ "${#native_presets[@]}" -gt 0 ]; then
  echo "== corvane, the Linux program for XScreenSaver"
fi
for preset in "${native_presets[@]}"; do
  test -x "build/$preset/shell-x11/corvane" || { echo "$preset: corvane was not built (Xlib or MIT-SHM headers missing?)"; exit 1; }
  x11_tests=$(ctest --preset "$preset" -N -L x11 | sed -n 's/^Total Tests: //p')
  echo "$preset: ${x11_tests:-0} x11 tests"
  [ "${x11_tests:-0}" -gt 0 ] || { echo "$preset: no x11 test was registered"; exit 1; }
done
if selected native; then
  # Its .deb (made by the x11_deb_package test) passes Debian's own checker:
  # no error, no warning.
  debs=(build/native/tests/x11/package/corvane_*.deb)
  [ -f "${debs[0]}" ] || { echo "no corvane .deb was made"; exit 1; }
  lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}"
  echo "lintian: ${debs[*]##*/} clean"
  # The same for the Wayland program (label wayland: on headless sway, run as
  # the user nobody, with grim screenshots and input from wtype and swaymsg;
  # its idle watch also on headless KWin and GNOME Shell, wayland_desktops).
  if [ -f shell-wayland/CMakeLists.txt ]; then
    echo "== native: corvane-wayland, the Wayland program"
    test -x build/native/shell-wayland/corvane-wayland ||
      { echo "corvane-wayland was not built (libwayland-client, wayland-scanner, wayland-protocols, xkbcommon, libdecor or libsystemd missing?)"; exit 1; }
    ctest --preset native -N -L wayland | tail -1
  fi
fi

if selected native-fuzz; then
  fuzz_seconds=${CORVANE_FUZZ_SECONDS:-25}
  echo "== native-fuzz (libFuzzer, $fuzz_seconds s per target)"
  cmake --preset native-fuzz -DCORVANE_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
  cmake --build --preset native-fuzz -j "$jobs"
  ctest --preset native-fuzz -j "$jobs"
fi

if selected linux-i686; then
  echo "== linux-i686 (the 32-bit engine, static, under qemu-i386)"
  stage_start=$SECONDS
  build linux-i686
  ctest --preset linux-i686 -j "$jobs"
  echo "== linux-i686 took $((SECONDS - stage_start)) s"
fi

if selected linux-aarch64; then
  if ! selected native; then
    # What the cross build is compared with: the native build's corvane-frame
    # and its .deb, made by its x11_deb_package test.
    echo "== native: corvane-frame and the .deb, for linux-aarch64"
    build native
    ctest --preset native -R '^x11_deb_package$'
    debs=(build/native/tests/x11/package/corvane_*.deb)
    [ -f "${debs[0]}" ] || { echo "no corvane .deb was made"; exit 1; }
  fi
  echo "== linux-aarch64 (64-bit ARM, static, under qemu-aarch64; frames against the native build's)"
  stage_start=$SECONDS
  cmake --preset linux-aarch64 -DCORVANE_REFERENCE_FRAME_TOOL="$root/build/native/tools/corvane-frame/corvane-frame" >/dev/null
  cmake --build --preset linux-aarch64 -j "$jobs"
  echo "== linux-aarch64 build took $((SECONDS - stage_start)) s"
  ctest --preset linux-aarch64 -j "$jobs"
  # The Linux programs for arm64 (dynamic, the arm64 multiarch libraries) under
  # the emulator: corvane on an x86 Xvfb and corvane-wayland on headless sway,
  # each showing the x86 build's frame word for word and ending on SIGTERM; their
  # arm64 .deb made, read (architecture, Depends, files as the amd64 one's) and
  # checked by lintian like the amd64 one.
  programs_start=$SECONDS
  cmake --preset linux-aarch64-programs -DCORVANE_REFERENCE_FRAME_TOOL="$root/build/native/tools/corvane-frame/corvane-frame" \
    -DCORVANE_REFERENCE_DEB="$root/${debs[0]}" >/dev/null
  cmake --build --preset linux-aarch64-programs -j "$jobs"
  ctest --preset linux-aarch64-programs -j "$jobs"
  arm64_debs=(build/linux-aarch64-programs/tests/cross/package/corvane_*_arm64.deb)
  lintian --fail-on error,warning --tag-display-limit 0 "${arm64_debs[@]}"
  echo "lintian: ${arm64_debs[*]##*/} clean"
  echo "== linux-aarch64 programs took $((SECONDS - programs_start)) s"
  echo "== linux-aarch64 took $((SECONDS - stage_start)) s"
fi

if selected win32; then
  echo "== win32 (i686, the shipped Corvane.scr, under 32-bit Wine on qemu-user)"
  stage_start=$SECONDS
  # The MSI install test of this build runs its programs with the 32-bit loader.
  cmake --preset win32 -DCORVANE_PACKAGE_WINE_LOADER="${CORVANE_I386_WINE_DIR:-$root/build/i386-wine}/lib/wine/wine" >/dev/null
  cmake --build --preset win32 -j "$jobs"
  bash scripts/check-imports.sh build/win32
  # shellcheck source=scripts/wine-session.sh
  source scripts/wine-session.sh
  wine32_session_start "$root/build/win32"
  trap wine_session_stop EXIT
  ctest --preset win32 -j "$jobs"
  # Its release packages: the zip's and the MSI's contents and tables; the x86
  # MSI installed, used, upgraded and removed by this 32-bit Wine.
  ctest --test-dir build/win32 -L package --output-on-failure
  wine_session_stop
  trap - EXIT
  echo "== win32 took $((SECONDS - stage_start)) s"
fi

if selected win64; then
  echo "== win64 (under Wine)"
  build win64
  bash scripts/check-imports.sh build/win64
  # shellcheck source=scripts/wine-session.sh
  source scripts/wine-session.sh
  wine_session_start "$root/build/win64"
  trap wine_session_stop EXIT
  ctest --preset win64 -j "$jobs"

  # The release, built from HEAD in two clones (the second elsewhere, later,
  # as another user with another locale) and compared file by file; its
  # manifests checked against the winget and Scoop schemas; then signed with a
  # throwaway key: verified, the signed MSI installed and its program run under
  # Wine (in this session's display, with the win64 build's upgrade package).
  echo "== release (reproducible, manifests, signed)"
  stage_start=$SECONDS
  bash tests/release/reproducible.sh build/release-check
  /usr/bin/python3 tests/release/validate_manifests.py build/release-check/first/dist
  bash tests/release/signed.sh build/release-check build/win64
  echo "== release took $((SECONDS - stage_start)) s"

  wine_session_stop
  trap - EXIT
fi

if selected debian13; then
  echo "== Debian 13 (sway 1.10 and labwc; the preview in its host under Wine 10)"
  stage_start=$SECONDS
  if ! wait "$debian13_pid"; then
    cat "$debian13_log"
    echo "the Debian 13 root could not be made"
    exit 1
  fi
  echo "== the Debian 13 root, begun $((stage_start - debian13_started)) s before this stage: waited $((SECONDS - stage_start)) s for it"
  bash scripts/debian13-root.sh run "$debian13_root" bash "$root/tests/debian13/stage.sh"
  echo "== Debian 13 took $((SECONDS - stage_start)) s"
fi
