#!/usr/bin/env bash
# The tests run inside the Debian 13 root (scripts/debian13-root.sh run ROOT
# bash tests/debian13/stage.sh): the Wayland program built on this machine on
# sway 1.10 (fractional scales, outputs removed, the idle watch on
# ext_idle_notifier_v1, a window's title bar as the compositor answers xdg-decoration,
# layer surfaces the compositor closes),
# labwc (the idle watch from its autostart file too)
# and Weston, and the Windows
# preview's picture inside its host under Wine 10. Needs the native and win64
# builds; nothing of the root outside its packages.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
native=$root/build/native
win64=$root/build/win64
failed=()

stage() {
  local name=$1 start=$SECONDS
  shift
  echo "-- $name"
  if ! "$@"; then failed+=("$name"); fi
  echo "-- $name took $((SECONDS - start)) s"
}

wayland=("$native/shell-wayland/corvane-wayland" "$native/tools/corvane-frame/corvane-frame"
  "$native/tests/wayland/corvane-pointer-holder")
echo "sway $(sway --version | sed 's/^sway version //'), labwc $(labwc --version | awk '{print $2}')"
# sway 1.10 tells fractional scales: the saver's check at scales 1.5 and 1.25 runs, never skips.
for name in saver modes session decoration_answer layer_closed; do
  stage "sway: wayland_$name" env CORVANE_E2E_FRACTIONAL_SCALE=required timeout 900 \
    python3 tests/wayland/test_$name.py "${wayland[@]}"
done
# The idle watch as sway's config starts it, on the idle protocol of sway 1.8 and later.
stage "sway: wayland_desktops" timeout 900 python3 tests/wayland/test_desktops.py "${wayland[@]}" \
  "$native/tests/wayland/corvane-fake-input" "$native/tests/wayland/corvane-idle-inhibitor" sway
stage "labwc" timeout 900 python3 tests/wayland/test_labwc.py "${wayland[@]}"
# No xdg-decoration there, as on GNOME: the window's title bar is libdecor's.
stage "weston" timeout 900 python3 tests/wayland/test_weston.py "${wayland[@]}"

# The preview inside its host: Wine 10 draws a child window of another process.
preview() {
  # shellcheck source=scripts/wine-session.sh
  source scripts/wine-session.sh
  wine_session_start "$win64/wine10"
  echo "$(/usr/lib/wine/wine64 --version) in $DISPLAY"
  local code=0
  CORVANE_E2E_PICTURE_IN_HOST=required timeout 900 python3 tests/e2e/test_preview.py "$win64/shell/Corvane.scr" \
    "$win64/tools/corvane-host/corvane-host.exe" "$win64/tools/corvane-frame/corvane-frame.exe" || code=$?
  wine_session_stop
  return "$code"
}
stage "Wine 10: e2e_preview" preview

if [ "${#failed[@]}" -gt 0 ]; then
  echo "Debian 13: failed: ${failed[*]}"
  exit 1
fi
echo "Debian 13: all passed"
