#!/usr/bin/env bash
# The recording of an unpaced, windowless show: 70 frames at the nominal pace of 70 frames
# a second make one second of looping GIF whose last frame is the screenshot; a recording
# that cannot be made stops the program before the show.
# Usage: gif_record.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
scene=$source_dir/tests/e2e/display_fixture.scene

/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

status=0
"$program" --display=none --fps=0 --frames=70 --record="$work/show.gif" \
  --screenshot="$work/last.png" "$scene" </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || { cat "$work/err.txt"; fail "exit status $status"; }
[ -s "$work/err.txt" ] && { cat "$work/err.txt"; fail "unexpected messages on standard error"; }
grep -q $'\e' "$work/out.txt" && fail "escape sequences on redirected standard output"

# At the default scale 1 the recording holds the screen itself, 320 x 200. At 70
# frames a second a frame lasts 1/70 s, shorter than the 2 hundredths that viewers
# honour, so frames are dropped evenly: delays of 2 and 3 hundredths, 39 GIF frames for 70
# (the last one takes in the final hundredth), adding up to exactly 1 s.
/usr/bin/python3 - "$work/show.gif" "$work/last.png" <<'PYTHON' || fail "the recording does not match"
import sys
from PIL import Image
gif = Image.open(sys.argv[1])
shot = Image.open(sys.argv[2])
problems = []
if gif.format != "GIF": problems.append("format %s" % gif.format)
if gif.size != (320, 200): problems.append("size %s" % (gif.size,))
if gif.info.get("loop") != 0: problems.append("loop %r" % gif.info.get("loop"))
durations = []
for n in range(gif.n_frames):
    gif.seek(n)
    durations.append(gif.info.get("duration"))
if gif.n_frames != 39: problems.append("%d frames" % gif.n_frames)
if min(durations) < 20: problems.append("a delay below 20 ms: %s" % durations)
if sum(durations) != 1000: problems.append("total %d ms: %s" % (sum(durations), durations))
gif.seek(gif.n_frames - 1)
if gif.convert("RGB").tobytes() != shot.convert("RGB").tobytes():
    problems.append("last frame differs from the screenshot")
if len(set(gif.convert("RGB").getdata())) < 2: problems.append("the last frame is all one colour")
if problems:
    print("\n".join(problems))
    sys.exit(1)
PYTHON

# ImageMagick, when it is there, reads the same file the same way.
if [ -x /usr/bin/identify ]; then
  frames=$(/usr/bin/identify -format '%T,' "$work/show.gif")
  count=$(tr -cd ',' <<<"$frames" | wc -c)
  [ "$count" = 39 ] || fail "identify counts $count frames"
  total=$(tr ',' '\n' <<<"$frames" | awk '{ s += $1 } END { print s }')
  [ "$total" = 100 ] || fail "identify adds the delays to $total hundredths"
fi

# A recording that cannot be written: one line on standard error, the show goes on.
# At 50 frames a second every frame is kept: the first frames of the recording equal the
# program's own screenshots of the same frames.
for frames in 1 2 3; do
  "$program" --display=none --fps=50 --frames=$frames --screenshot="$work/frame$frames.png" \
    "$scene" </dev/null >/dev/null 2>"$work/frame.err" ||
    fail "screenshot of frame $frames: status $?, $(head -c 300 "$work/frame.err")"
done
"$program" --display=none --fps=50 --frames=3 --record="$work/three.gif" "$scene" \
  </dev/null >/dev/null || fail "recording of three frames"
/usr/bin/python3 - "$work" <<'PYTHON' || fail "the first frames differ from the screenshots"
import sys
from PIL import Image
work = sys.argv[1]
gif = Image.open(work + "/three.gif")
if gif.n_frames != 3:
    print("%d frames instead of 3" % gif.n_frames)
    sys.exit(1)
for n in range(3):
    gif.seek(n)
    shot = Image.open("%s/frame%d.png" % (work, n + 1)).convert("RGB").tobytes()
    if gif.convert("RGB").tobytes() != shot:
        print("frame %d differs" % (n + 1))
        sys.exit(1)
PYTHON

# Scaled: the window's 4:3 picture, 640 x 480 at scale 2, with the palette's nearest colour
# where the scaling mixes two pixels; equal to the scaled screenshot of the same last frame
# on the rows that mix nothing, close to it on the others.
"$program" --display=none --fps=0 --frames=20 --record="$work/big.gif" --record-scale=2 \
  --screenshot="$work/big.png" --screenshot-scale=2 "$scene" </dev/null >/dev/null ||
  fail "scaled recording"
/usr/bin/python3 - "$work/big.gif" "$work/big.png" <<'PYTHON' || fail "the scaled recording does not match"
import sys
from PIL import Image
gif = Image.open(sys.argv[1])
shot = Image.open(sys.argv[2]).convert("RGB")
if gif.size != (640, 480) or shot.size != (640, 480):
    print("sizes %s %s" % (gif.size, shot.size)); sys.exit(1)
gif.seek(gif.n_frames - 1)
a = gif.convert("RGB").tobytes()
b = shot.tobytes()
same = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] == b[i:i + 3]) / (len(a) // 3)
error = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
if same < 0.6 or error > 4:
    print("%.2f of the pixels equal, mean difference %.2f" % (same, error)); sys.exit(1)
PYTHON
if [ -x /usr/bin/identify ]; then
  [ "$(/usr/bin/identify -format '%W %H\n' "$work/big.gif" | sort -u)" = "640 480" ] ||
    fail "identify reads another canvas size for the scaled GIF"
fi

# A recording that cannot be made stops the program before the show: one line on standard
# error naming the file, status 2, nothing on standard output.
status=0
"$program" --display=none --fps=0 --frames=5 --record="$work/missing/show.gif" "$scene" \
  </dev/null >"$work/out2.txt" 2>"$work/err2.txt" || status=$?
[ "$status" = 2 ] || fail "an unwritable recording gave the exit status $status"
[ "$(wc -l <"$work/err2.txt")" = 1 ] || { cat "$work/err2.txt"; fail "not one error line"; }
grep -qF "'$work/missing/show.gif': No such file or directory" "$work/err2.txt" ||
  fail "the error does not name the file and the reason"
[ -s "$work/out2.txt" ] && fail "the show started"

# A scale whose recording cannot keep a paced show's pace says so in one line at the start;
# the scales that keep it say nothing. scale format: whether the line is expected.
while read -r scale format expected; do
  "$program" --display=none --fps=70 --frames=2 --record="$work/pace.$format" \
    --record-scale="$scale" "$scene" </dev/null >/dev/null 2>"$work/pace.txt" ||
    fail "scale $scale $format: the show failed"
  lines=$(grep -c 'will slow the show' "$work/pace.txt" || true)
  [ "$lines" = "$expected" ] && [ "$(wc -l <"$work/pace.txt")" = "$expected" ] ||
    fail "scale $scale $format: $(cat "$work/pace.txt")"
done <<'EOF'
4 gif 0
5 gif 1
8 gif 1
EOF
echo "gif recording: ok"
