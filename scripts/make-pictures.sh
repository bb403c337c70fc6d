#!/usr/bin/env bash
# Makes the README's pictures of the saver from exact frames of the engine:
# docs/corvane.png, one frame, and docs/corvane.gif, a short loop of frames,
# each written by the native build's corvane-frame (built here when missing)
# and the animation put together by ImageMagick. The same commit gives the
# same files. Usage: make-pictures.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
tool=$build/tools/corvane-frame/corvane-frame
if [ ! -x "$tool" ]; then
  cmake --preset native >/dev/null
  cmake --build "$build" --target corvane-frame
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The still: a frame well into the animation (frame 0 is all black).
"$tool" 256x144 600 docs/corvane.png.tmp.png
# The loop: one second of the animation from frame 600, every other frame of
# the engine's 40 ms timer, shown at that pace; in 64 colours (not dithered)
# to keep the file small: the still keeps the exact colours.
for i in $(seq 0 12); do
  "$tool" 192x108 $((600 + 2 * i)) "$tmp/$(printf '%02d' "$i").png"
done
convert -delay 8 -loop 0 "$tmp"/*.png +dither -colors 64 -layers Optimize gif:docs/corvane.gif.tmp
mv docs/corvane.png.tmp.png docs/corvane.png
mv docs/corvane.gif.tmp docs/corvane.gif
ls -l docs/corvane.png docs/corvane.gif
