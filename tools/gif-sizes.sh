#!/usr/bin/env bash
# How small the recorder's GIFs are: each bundled scene recorded unpaced at the nominal 70
# frames a second, against what `gifsicle -O3` makes of the same file, and the ratio.
# Usage: tools/gif-sizes.sh [FRAMES [SCALE]]   (default 420 frames, six seconds; scale 1)
# The program is build/smokedots, or $SMOKEDOTS.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-420}
scale=${2:-1}
program=${SMOKEDOTS:-build/smokedots}
command -v gifsicle >/dev/null || { echo "gif-sizes: gifsicle is not installed" >&2; exit 1; }
[ -x "$program" ] || { echo "gif-sizes: no program at $program (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-28s %12s %12s %7s\n' scene smokedots 'gifsicle -O3' ratio
worst=0
for scene in examples/*.scene; do
  name=$(basename "$scene" .scene)
  "$program" --display=none --fps=0 --frames="$frames" --record-scale="$scale" \
    --record="$work/$name.gif" "$scene" </dev/null >/dev/null
  gifsicle -O3 "$work/$name.gif" -o "$work/$name.O3.gif"
  ours=$(stat -c %s "$work/$name.gif")
  theirs=$(stat -c %s "$work/$name.O3.gif")
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
  worst=$(awk -v a="$ratio" -v b="$worst" 'BEGIN { print (a > b ? a : b) }')
  printf '%-28s %12d %12d %7s\n' "$name" "$ours" "$theirs" "$ratio"
done
echo "largest ratio: $worst"
