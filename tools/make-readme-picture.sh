#!/usr/bin/env bash
# Renders the README's picture: an example scene run without a display and unpaced, recorded
# as a looping GIF at the nominal 70 frames a second (docs/show.gif) at 4:3, as the window
# shows it (scale 2, 640 x 480), and its last frame as a PNG (docs/show.png, also 4:3) for
# places that show no animation.
# Usage: tools/make-readme-picture.sh [SCENE [FRAMES [SCALE]]]
#   SCENE   the scene script (default examples/galaxy.scene)
#   FRAMES  frames of the show to record (default 210, three seconds at 70 frames a second,
#           which keeps the file near 8 MB)
#   SCALE   the picture's scale (default 2)
# The program is build/smokedots, or $SMOKEDOTS; it is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scene=${1:-examples/galaxy.scene}
frames=${2:-210}
scale=${3:-2}
program=${SMOKEDOTS:-build/smokedots}

[ -f "$scene" ] || { echo "make-readme-picture: no scene '$scene'" >&2; exit 1; }
if [ ! -x "$program" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target smokedots
fi

mkdir -p docs
"$program" --display=none --fps=0 --frames="$frames" --record=docs/show.gif \
  --record-scale="$scale" --screenshot=docs/show.png --screenshot-scale="$scale" "$scene" \
  </dev/null >/dev/null
echo "make-readme-picture: docs/show.gif ($(du -k docs/show.gif | cut -f1) KiB)," \
  "docs/show.png ($(du -k docs/show.png | cut -f1) KiB) from $scene, $frames frames"
