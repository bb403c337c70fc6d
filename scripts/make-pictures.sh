#!/usr/bin/env bash
# Makes the README's pictures of the saver from exact frames of the engine:
# docs/corvane.png, one frame, and docs/corvane.gif, a short loop of frames,
# each written by the native build's corvane-frame (built here when missing)
# and the animation put together by ImageMagick. The same commit gives the
# same files; --check makes them elsewhere and fails unless they are docs/'s,
# byte for byte. Usage: make-pictures.sh [--check] [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=${1:-build/native}
tool=$build/tools/corvane-frame/corvane-frame
if [ ! -x "$tool" ]; then
  cmake --preset native >/dev/null
  cmake --build "$build" --target corvane-frame
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=docs
if $check; then
  out=$tmp/made
  mkdir "$out"
fi

# The still: a frame well into the animation (frame 0 is all black).
"$tool" 256x144 600 "$out/corvane.png.tmp.png"
# The loop: one second of the animation from frame 600, every other frame of
# the engine's 40 ms timer, shown at that pace; in 64 colours (not dithered)
# to keep the file small: the still keeps the exact colours.
for i in $(seq 0 12); do
  "$tool" 192x108 $((600 + 2 * i)) "$tmp/$(printf '%02d' "$i").png"
done
convert -delay 8 -loop 0 "$tmp"/*.png +dither -colors 64 -layers Optimize "gif:$out/corvane.gif.tmp"
mv "$out/corvane.png.tmp.png" "$out/corvane.png"
mv "$out/corvane.gif.tmp" "$out/corvane.gif"
if $check; then
  status=0
  for f in corvane.png corvane.gif; do
    if cmp -s "$out/$f" "docs/$f"; then
      echo "docs/$f: made again, the same $(stat -c %s "docs/$f") bytes"
    else
      echo "docs/$f: made again from this commit, it differs ($(stat -c %s "$out/$f") bytes, docs/ has $(stat -c %s "docs/$f"))"
      status=1
    fi
  done
  exit "$status"
fi
ls -l docs/corvane.png docs/corvane.gif
