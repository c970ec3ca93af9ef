#!/usr/bin/env bash
# Video recordings read back with FFmpeg's own tools: ffprobe for the codec, the size, the
# frame rate and the frame count of MP4 (H.264) and WebM (VP9) at the paces that keep every
# frame, that record an unpaced show at 70 and that drop frames evenly; the first frames
# decoded and compared with the program's scaled screenshots of the same frames within the
# codec's loss; a recording ended by a signal or by a broken pipe still a whole file.
# Usage: video_record.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
scene=$source_dir/examples/galaxy.scene

for tool in /usr/bin/ffprobe /usr/bin/ffmpeg; do
  [ -x "$tool" ] || { echo "$tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# probe FILE: "codec width height rate frames pixel-format sample-aspect" of its one stream.
probe() {
  /usr/bin/ffprobe -v error -count_frames -show_entries \
    stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt,sample_aspect_ratio,codec_type \
    -of default=noprint_wrappers=1 "$1" |
    awk -F= '{ v[$1] = $2 } END { print v["codec_name"], v["width"], v["height"],
      v["r_frame_rate"], v["nb_read_frames"], v["pix_fmt"], v["sample_aspect_ratio"] }'
}
streams() { /usr/bin/ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$1" | sort | tr '\n' ' '; }

# kind fps frames scale, expected probe line. Above 70 frames a second every k-th frame is
# kept (k the smallest that brings the rate to 70 or below), and the last frame too.
while read -r kind fps frames scale expected; do
  file=$work/show-$fps-$scale.$kind
  args=(--display=none --fps="$fps" --frames="$frames" --record="$file")
  [ "$scale" = - ] || args+=(--record-scale="$scale")
  status=0
  "$program" "${args[@]}" "$scene" </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" = 0 ] || { cat "$work/err.txt"; fail "$kind at $fps fps: status $status"; }
  [ -s "$work/err.txt" ] && { cat "$work/err.txt"; fail "$kind at $fps fps: messages"; }
  got=$(probe "$file")
  [ "$got" = "${expected//_/ }" ] || fail "$kind at $fps fps, scale $scale: '$got', expected '${expected//_/ }'"
  [ "$(streams "$file")" = "video " ] || fail "$kind: streams $(streams "$file")"
  ls -A "$work" | grep -q '^\.smokedots-' && fail "$kind: a temporary file was left"
done <<'CASES'
mp4 50 30 - h264_960_720_50/1_30_yuv420p_1:1
webm 50 30 - vp9_960_720_50/1_30_yuv420p_1:1
mp4 0 35 1 h264_320_240_70/1_35_yuv420p_1:1
webm 70 35 2 vp9_640_480_70/1_35_yuv420p_1:1
mp4 100 40 - h264_960_720_50/1_21_yuv420p_1:1
mp4 10000 1001 1 h264_320_240_10000/143_8_yuv420p_1:1
CASES

# An MP4 written to a file has its index before the frames, so a browser can start at once.
/usr/bin/python3 - "$work/show-50--.mp4" <<'PY' || fail "the MP4's index is not at the front"
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, order = 0, []
while pos + 8 <= len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    order.append(kind.decode())
    pos += size if size >= 8 else len(data)
sys.exit(0 if order.index("moov") < order.index("mdat") else 1)
PY

# The first three frames at 50 frames a second (every frame kept) against scaled
# screenshots of the same frames: lossy, but close.
for n in 1 2 3; do
  "$program" --display=none --fps=50 --frames=$n --screenshot="$work/frame$n.png" \
    --screenshot-scale=3 "$scene" </dev/null >/dev/null || fail "screenshot of frame $n"
done
for kind in mp4 webm; do
  "$program" --display=none --fps=50 --frames=3 --record="$work/three.$kind" "$scene" \
    </dev/null >/dev/null || fail "$kind recording of three frames"
  /usr/bin/ffmpeg -v error -i "$work/three.$kind" -pix_fmt rgb24 "$work/$kind-%d.png" ||
    fail "$kind: ffmpeg cannot decode the recording"
  /usr/bin/python3 - "$work" "$kind" <<'PY' || fail "$kind: the frames differ from the screenshots"
import sys
from PIL import Image
work, kind = sys.argv[1], sys.argv[2]
frames = [Image.open("%s/%s-%d.png" % (work, kind, n)).convert("RGB") for n in (1, 2, 3)]
shots = [Image.open("%s/frame%d.png" % (work, n)).convert("RGB") for n in (1, 2, 3)]
def mse(a, b):
    a, b = a.tobytes(), b.tobytes()
    return sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
for n in range(3):
    if frames[n].size != shots[n].size:
        print("frame %d: %s against %s" % (n + 1, frames[n].size, shots[n].size)); sys.exit(1)
    errors = [mse(frames[n], shot) for shot in shots]
    # About 31 dB or better: the codec's loss, not a wrong picture; and the frame is
    # closer to its own screenshot than to the others.
    if errors[n] > 50 or min(errors) != errors[n]:
        print("frame %d: mean squared errors %s" % (n + 1, errors)); sys.exit(1)
PY
done

# Ended by a signal: the show ends like a key, the container is closed properly.
for kind in mp4 webm; do
  "$program" --display=none --record="$work/signal.$kind" "$scene" </dev/null >/dev/null &
  pid=$!
  sleep 1
  kill -INT $pid
  status=0
  wait $pid || status=$?
  [ "$status" = 130 ] || fail "$kind ended by SIGINT: status $status"
  frames=$(probe "$work/signal.$kind" | cut -d' ' -f5)
  [ "${frames:-0}" -gt 10 ] || fail "$kind ended by SIGINT: $frames frames"
  /usr/bin/ffmpeg -v error -xerror -i "$work/signal.$kind" -f null - ||
    fail "$kind ended by SIGINT: not a whole file"
done

# Standard output closed early: the recording is closed before the report meets the pipe.
{ status=0
  "$program" --display=none --frames=35 --record="$work/pipe.mp4" "$scene" </dev/null ||
    status=$?
  echo "status $status" >"$work/pipe-status"; } | head -n 1 >/dev/null
grep -qx 'status 141' "$work/pipe-status" || fail "closed output: $(cat "$work/pipe-status")"
[ "$(probe "$work/pipe.mp4" | cut -d' ' -f5)" = 35 ] || fail "closed output: the recording is not whole"

# Into a pipe (here a FIFO named .mp4): a fragmented MP4 that plays without seeking.
mkfifo "$work/fifo.mp4"
cat "$work/fifo.mp4" >"$work/from-fifo.mp4" &
reader=$!
"$program" --display=none --fps=0 --frames=20 --record="$work/fifo.mp4" "$scene" \
  </dev/null >/dev/null || fail "recording into a FIFO"
wait $reader
[ "$(probe "$work/from-fifo.mp4" | cut -d' ' -f5)" = 20 ] || fail "the MP4 from the FIFO"

echo "video recording: ok"
