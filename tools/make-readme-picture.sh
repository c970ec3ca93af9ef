#!/usr/bin/env bash
# Renders the README's picture: an example scene run without a display and unpaced, recorded
# as a looping GIF at the nominal 70 frames a second (docs/show.gif), and its last frame as
# a PNG (docs/show.png) for places that show no animation.
# Usage: tools/make-readme-picture.sh [SCENE [FRAMES]]
#   SCENE   the scene script (default examples/galaxy.scene)
#   FRAMES  frames of the show to record (default 420, six seconds at 70 frames a second)
# The program is build/smokedots, or $SMOKEDOTS; it is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scene=${1:-examples/galaxy.scene}
frames=${2:-420}
program=${SMOKEDOTS:-build/smokedots}

[ -f "$scene" ] || { echo "make-readme-picture: no scene '$scene'" >&2; exit 1; }
if [ ! -x "$program" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target smokedots
fi

mkdir -p docs
"$program" --display=none --fps=0 --frames="$frames" --record=docs/show.gif \
  --screenshot=docs/show.png "$scene" </dev/null >/dev/null
echo "make-readme-picture: docs/show.gif ($(du -k docs/show.gif | cut -f1) KiB)," \
  "docs/show.png ($(du -k docs/show.png | cut -f1) KiB) from $scene, $frames frames"
