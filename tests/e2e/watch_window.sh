#!/usr/bin/env bash
# --watch in a window under a real X server: an edited script restarts the show with its
# palette in the same window, a script that would stop keeps the last good scene with a
# line on standard error, the title counts the frames and gives the rate, , and . halve
# and double the speed, Space pauses (the title says so), s writes screenshots named by
# the frame, the arrows step one frame on and back while paused, r restarts exactly as a
# fresh run begins, and q ends the show with the report. Standard output holds only the
# show's own text.
# Usage: watch_window.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb or the X tools are missing.
set -u
program=$1

# shellcheck source=tests/e2e/lib/window_test.sh
. "$(dirname "$0")/lib/window_test.sh" Xvfb xdotool xwd xwininfo /usr/bin/convert /usr/bin/python3
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "skip: Pillow is not installed"; exit 77; }

# A turning cross, so that every frame differs; palette entry 0 (the whole screen's
# background, rows 0..2 included) in the colour given.
printf '  X  \n  X  \nXXXXX\n  X  \n  X  \n' >"$work/cross.txt"
"$program" --picture=1 "$work/cross.txt" >"$work/cross.block" || fail "--picture failed"
scene() {  # scene RR GG BB [EXTRA]: the scene with entry 0 in that colour
  printf 'tsx 10\ntsy 10\nhy 067\niy 003\nm 1\nos 1\nol 1  100\n'
  cat "$work/cross.block"
  printf 'p000 000  %s %s %s %s %s %s\np003 255  00 63 00 63 00 63\n' "$1" "$1" "$2" "$2" "$3" "$3"
  [ $# -gt 3 ] && printf '%s' "$4"
}
script="$work/watched.scene"
scene 00 00 40 >"$script"

"$program" --watch --fps=70 --screenshot="$work/end.png" "$script" </dev/null \
  >"$work/out" 2>"$work/err" &
show_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name 'smokedots - watched.scene' |
         head -n1)
[ -n "$window" ] || fail "no window appeared"
read -r x y < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
pixel() { xwd -root -silent | /usr/bin/convert xwd:- -format "%[pixel:p{$1,$2}]" info:; }
# The top left of the picture lies in rows 0..2 of the screen, always entry 0.
wait_for_corner() {
  local seen=
  for _ in $(seq "${2:-50}"); do
    seen=$(pixel $((x + 4)) $((y + 4)))
    [ "$seen" = "$1" ] && return 0
    sleep 0.1
  done
  echo "corner pixel is $seen, expected $1"
  return 1
}
wait_for_corner 'srgb(0,0,162)' || fail "the first scene's palette is not shown"

# Editing the script in place (truncated, then written) brings the new palette within a
# second or so, in the same window.
scene 40 00 00 >"$script"
wait_for_corner 'srgb(162,0,0)' 30 || fail "the edited script's palette did not appear"
grep -q "reloaded $script" "$work/err" || fail "no reload note on standard error"
[ "$(xdotool search --onlyvisible --name 'smokedots - watched.scene' | head -n1)" = "$window" ] ||
  fail "the window was replaced"

# A script that would stop with status 5 (object number 0 with a dot) keeps the red scene.
{ scene 00 40 00; printf 'od 0\n|.\n'; } >"$script.new" && mv "$script.new" "$script"
for _ in $(seq 50); do
  grep -q 'the last good scene keeps running' "$work/err" && break
  sleep 0.1
done
# The refusal names the script as it was named, once, in the form of --check's errors.
refusal=$(grep 'the last good scene keeps running' "$work/err")
[[ $refusal =~ ^"smokedots: $script:"[0-9]+":2: error: object number 0 is outside 1..9 (the last good scene keeps running)"$ ]] ||
  fail "the refusal line: $refusal"
kill -0 "$show_pid" 2>/dev/null || fail "a broken script ended the show"
wait_for_corner 'srgb(162,0,0)' 5 || fail "the broken script changed the screen"
timeout 10 xdotool search --sync --onlyvisible --name 'the last edit was refused' >/dev/null ||
  fail "the title does not say that the edit was refused"

key() { xdotool key --window "$window" "$1"; }
wait_for_file() { for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }
title() { xdotool getwindowname "$window"; }
# The frame the title counts, once the title shows frame $1 (any when not given).
frame_shown() {
  local seen=
  for _ in $(seq 50); do
    seen=$(title | sed -n 's/.* - frame \([0-9]*\).*/\1/p')
    [ -n "$seen" ] && { [ $# -eq 0 ] || [ "$seen" = "$1" ]; } && { echo "$seen"; return 0; }
    sleep 0.1
  done
  echo "the title reads '$(title)'" >&2
  return 1
}
# While the show runs the title counts the frames and gives the rate.
for _ in $(seq 50); do title | grep -qE ' - frame [0-9]+, [0-9]+\.[0-9] fps' && break; sleep 0.1; done
title | grep -qE ' - frame [0-9]+, [0-9]+\.[0-9] fps' || fail "no counter and rate in the title: $(title)"
# , and . halve and double the speed between a quarter and four times.
key comma
timeout 10 xdotool search --sync --onlyvisible --name 'speed 1/2' >/dev/null || fail "no half speed"
key comma; key comma
timeout 10 xdotool search --sync --onlyvisible --name 'speed 1/4' >/dev/null || fail "no quarter"
for _ in 1 2 3 4 5; do key period; done
timeout 10 xdotool search --sync --onlyvisible --name 'speed 4' >/dev/null || fail "no 4 times"
key comma; key comma
for _ in $(seq 50); do title | grep -q speed || break; sleep 0.1; done
title | grep -q speed && fail "not back at full speed: $(title)"
# Space pauses: the title lists the keys; s names the screenshot by the frame shown, and a
# second one of the same frame takes the next free name, with the same picture.
key space
timeout 10 xdotool search --sync --onlyvisible --name 'paused: Space resume' >/dev/null ||
  fail "the title does not say paused"
paused=$(frame_shown) || fail "no frame in the paused title"
key s
wait_for_file "$work/end-$paused.png" || fail "s wrote no end-$paused.png"
key s
wait_for_file "$work/end-$paused-2.png" || fail "s wrote no end-$paused-2.png"
cmp -s "$work/end-$paused.png" "$work/end-$paused-2.png" || fail "frames ran while paused"
# The right arrow steps one frame, the left one goes back to exactly the frame before.
key Right
frame_shown $((paused + 1)) >/dev/null || fail "the right arrow did not count a frame"
key s
wait_for_file "$work/end-$((paused + 1)).png" || fail "s wrote no end-$((paused + 1)).png"
cmp -s "$work/end-$paused.png" "$work/end-$((paused + 1)).png" && fail "the right arrow did not step"
key Left
frame_shown "$paused" >/dev/null || fail "the left arrow did not go back a frame"
key s
wait_for_file "$work/end-$paused-3.png" || fail "s wrote no end-$paused-3.png"
cmp -s "$work/end-$paused.png" "$work/end-$paused-3.png" ||
  fail "one frame back is not the frame shown before"
# r restarts the scene: while still paused the screen is as at a fresh start, all entry 0.
key r
frame_shown 0 >/dev/null || fail "r did not start the count again"
key s
wait_for_file "$work/end-0.png" || fail "s wrote no end-0.png"
# Two steps from the restart give exactly frame 2 of a fresh run of the red scene.
key Right
key Right
frame_shown 2 >/dev/null || fail "two steps did not reach frame 2"
key s
wait_for_file "$work/end-2.png" || fail "s wrote no end-2.png"
scene 40 00 00 >"$work/red.scene"
"$program" --display=none --fps=0 --frames=2 --screenshot="$work/fresh.png" "$work/red.scene" \
  </dev/null >/dev/null 2>&1
cmp -s "$work/end-2.png" "$work/fresh.png" ||
  fail "two frames after r differ from frame 2 of a fresh run"
/usr/bin/python3 - "$work" "$paused" <<'PY' || fail "screenshots: see above"
import sys
from PIL import Image
work, paused = sys.argv[1], int(sys.argv[2])
fresh = Image.open(work + "/end-0.png")
if fresh.getextrema() != (0, 0): sys.exit("after r the screen is not cleared: %r" % (fresh.getextrema(),))
if fresh.getpalette()[0:3] != [162, 0, 0]: sys.exit("palette entry 0 is %r" % fresh.getpalette()[0:3])
stepped = Image.open(work + "/end-%d.png" % (paused + 1))
if stepped.getextrema()[1] < 100: sys.exit("no dots in the stepped frame")
PY
# Space again resumes (the title loses its note); q ends the show as a key would.
key space
for _ in $(seq 50); do
  xdotool search --onlyvisible --name 'paused' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name 'paused' >/dev/null 2>&1 && fail "still paused after Space"
# Without a terminal the report stays in the window until the next key.
press_until_exit "$window" q "$show_pid" 10
[ "$status" != hung ] || fail "q did not end the show"
show_pid=
[ "$status" -eq 0 ] || fail "exit status $status after q"
[ "$(grep -c 'Press any key to begin.' "$work/out")" -eq 1 ] ||
  fail "standard output does not hold the start-up text exactly once"
grep -q 'Frames per second' "$work/out" || fail "no report on standard output"
grep -q 'reloaded' "$work/out" && fail "reload notes on standard output"
[ -s "$work/end.png" ] || fail "no closing screenshot"
echo "ok"
