#!/usr/bin/env bash
# --picture: a text drawing and a PNG image of the same figure (a bar down the left, a bar
# along the bottom, a mark in the top right corner) become od blocks that, run as a scene,
# put the dots on the screen upright, as drawn, not transposed. The drawings that cannot
# make a picture give one line on standard error and status 2.
# Usage: picture.sh PROGRAM SOURCE_DIR
set -u
program=$1

[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import PIL' 2>/dev/null ||
  { echo "skip: Pillow for /usr/bin/python3 is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'X     X\nX\nX\nX\nX\nX\nXXXXXXX\n' >"$work/figure.txt"
/usr/bin/python3 - "$work/figure.png" <<'PY'
import sys
from PIL import Image, ImageDraw
image = Image.new("L", (140, 140), 255)
draw = ImageDraw.Draw(image)
draw.rectangle([0, 0, 19, 139], fill=0)      # down the left
draw.rectangle([0, 120, 139, 139], fill=0)   # along the bottom
draw.rectangle([120, 0, 139, 19], fill=0)    # the mark in the top right corner
image.save(sys.argv[1])
# The same figure light on dark, and a drawing of 300 dots that are the lesser shade.
Image.eval(image, lambda v: 255 - v).save(sys.argv[1].replace("figure", "negative"))
many = Image.new("L", (25, 25), 255)
ImageDraw.Draw(many).rectangle([0, 0, 24, 11], fill=0)
many.save(sys.argv[1].replace("figure", "many"))
PY

# The block as a scene seen straight on, full size, centred; the screenshot after frame 2
# shows the dots of frame 1 through one smoke step, a block's centre at 253.
check_upright() {
  local name=$1 drawing=$2
  "$program" --picture=3 "$drawing" >"$work/$name.block" 2>"$work/$name.err" ||
    { fail "$name: --picture failed: $(cat "$work/$name.err")"; return; }
  # One line says which shade became the dots; with standard error not a terminal, no more.
  [ "$(cat "$work/$name.err")" = "$3" ] || fail "$name: standard error: $(cat "$work/$name.err")"
  [ "$(head -n1 "$work/$name.block")" = "od 3" ] || fail "$name: the block does not start with od 3"
  [ "$(wc -l <"$work/$name.block")" -eq 26 ] || fail "$name: the block is not 26 lines"
  { printf 'tsx 10\ntsy 10\nhy 067\nm 1\nos 1\nol 1  100\nol 3  100\n'
    cat "$work/$name.block"
    sed 's/^od 3/od 1/' "$work/$name.block"
    printf 'p000 255  00 63 00 63 00 63\n'; } >"$work/$name.scene"
  "$program" --display=none --fps=0 --frames=2 --screenshot="$work/$name.png" \
    "$work/$name.scene" </dev/null >"$work/$name.out" 2>"$work/$name.err" ||
    { fail "$name: the scene did not run"; return; }
  /usr/bin/python3 - "$work/$name.png" "$name" <<'PY' || fail "$name: dots not upright"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
name = sys.argv[2]
w, h = image.size
px = image.load()
centres = [(x, y) for y in range(h) for x in range(w) if px[x, y] > 200]
if len(centres) < 10: sys.exit("only %d dots on the screen" % len(centres))
xs = [x for x, _ in centres]; ys = [y for _, y in centres]
x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
def share(a, lo, hi, b):  # the dots with coordinate a in [lo, hi): the span of b they cover
    picked = [(p[b]) for p in centres if lo <= p[a] < hi]
    return (max(picked) - min(picked)) if picked else -1
left = share(0, x0, x0 + (x1 - x0) * 0.15, 1)
bottom = share(1, y1 - (y1 - y0) * 0.15, y1 + 1, 0)
corner = [p for p in centres if p[0] > x0 + (x1 - x0) * 0.8 and p[1] < y0 + (y1 - y0) * 0.2]
upper_right_part = [p for p in centres if p[0] > x0 + (x1 - x0) * 0.3 and p[1] < y0 + (y1 - y0) * 0.7]
problems = []
if left < (y1 - y0) * 0.9: problems.append("no bar down the left")
if bottom < (x1 - x0) * 0.9: problems.append("no bar along the bottom")
if not corner: problems.append("no mark in the top right corner")
if len(upper_right_part) > len(corner): problems.append("dots where the figure is empty")
if name == "text":
    # Exactly the 7 x 7 drawing, dot for dot: 10 units apart, 256/350 of a pixel each.
    step = 10 * 256 / 350
    seen = {(round((x - x0) / step), round((y - y0) / step)) for x, y in centres}
    drawing = ["X     X", "X", "X", "X", "X", "X", "XXXXXXX"]
    want = {(c, r) for r, line in enumerate(drawing) for c, ch in enumerate(line) if ch == "X"}
    if seen != want: problems.append("dots %s, drawn %s" % (sorted(seen), sorted(want)))
if problems: sys.exit("; ".join(problems))
PY
}
check_upright text "$work/figure.txt" "ink: the characters, 14 dots"
check_upright png "$work/figure.png" "ink: dark, 199 dots; --invert for the other shade"
check_upright negative "$work/negative.png" "ink: light, 199 dots; --invert for the other shade"

# With standard error a terminal the picture follows the line, upright: the text drawing's
# first row is a dot, five empty places and a dot.
if command -v script >/dev/null; then
  SMOKEDOTS=$program DRAWING=$work/figure.txt script -qec \
    '"$SMOKEDOTS" --picture=1 "$DRAWING" >/dev/null' /dev/null </dev/null >"$work/tty.err" 2>&1
  grep -q '^ink: the characters, 14 dots' "$work/tty.err" || fail "on a terminal: $(cat "$work/tty.err")"
  grep -q '● · · · · · ●' "$work/tty.err" || fail "no upright picture on a terminal: $(cat "$work/tty.err")"
fi

# --invert on the PNG would take the white part, most of the image: refused with a hint.
"$program" --picture=1 --invert "$work/figure.png" >"$work/invert.out" 2>"$work/invert.err"
[ $? -eq 2 ] || fail "--invert taking the greater shade: expected status 2"
[ -s "$work/invert.out" ] && fail "--invert: a block was printed"
grep -q "with --invert the ink (light) covers [0-9]*% of the image.*leave out --invert" \
  "$work/invert.err" || fail "--invert: $(cat "$work/invert.err")"

# 300 dots of the lesser shade: refused, then thinned with --thin to the 291 a picture holds.
"$program" --picture=1 "$work/many.png" >/dev/null 2>"$work/many.err"
[ $? -eq 2 ] || fail "300 dots: expected status 2"
grep -q "has 300 dots, more than the 291" "$work/many.err" || fail "300 dots: $(cat "$work/many.err")"
"$program" --picture=1 --thin "$work/many.png" >"$work/thin.block" 2>"$work/thin.err" ||
  fail "--thin did not make a block"
[ "$(tail -n +2 "$work/thin.block" | tr -cd . | wc -c)" -eq 291 ] || fail "--thin did not keep 291 dots"
grep -qx "ink: dark, 291 dots; --invert for the other shade" "$work/thin.err" ||
  fail "--thin: $(cat "$work/thin.err")"

# Drawings that cannot make a picture: one line on standard error, status 2, nothing out.
printf '%030d\n' 0 >"$work/wide.txt"
printf '\n\n   \n\t\n' >"$work/blank.txt"
head -c 60 "$work/figure.png" >"$work/cut.png"
mkdir "$work/folder"
for case in "missing:$work/none.txt" "wide:$work/wide.txt" "blank:$work/blank.txt" \
            "cut:$work/cut.png" "folder:$work/folder" "empty:/dev/null"; do
  name=${case%%:*}
  "$program" --picture=1 "${case#*:}" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  [ "$status" -eq 2 ] || fail "$name: status $status, expected 2"
  [ -s "$work/$name.out" ] && fail "$name: text on standard output"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$work/$name.err")"
  grep -q '^smokedots: ' "$work/$name.err" || fail "$name: stderr line: $(cat "$work/$name.err")"
done
grep -q '30 characters wide and 1 tall' "$work/wide.err" || fail "wide: $(cat "$work/wide.err")"

# The limit is of pixels (16 million), not of a side: a line of 1,000,001 x 1 or
# 1 x 16,000,000 pixels is read; 4,001 x 4,001 is refused. name status message
/usr/bin/python3 - "$work" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for name, width, height in (("line", 1000001, 1), ("column", 1, 16000000), ("square", 4001, 4001)):
    row = lambda y: b"\0" + bytes(0 if x < width * 2 // 5 else 255 for x in range(width))
    if width == 1:
        raw = b"".join(b"\0" + bytes([0 if y < height * 2 // 5 else 255]) for y in range(height))
    else:
        raw = row(0) * height
    with open(f"{sys.argv[1]}/{name}.png", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
PY
while read -r name expected message; do
  status=0
  "$program" --picture=1 "$work/$name.png" >/dev/null 2>"$work/$name.err" || status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, $(cat "$work/$name.err")"
  grep -qF "$message" "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
done <<'EOF'
line 0 ink: dark
column 0 ink: dark
square 2 the image is 4001x4001 pixels; at most 16 million can be read
EOF

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
