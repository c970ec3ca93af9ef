#!/usr/bin/env bash
# The window under a real X server: it opens with the script's name in its title, shows
# the screen as a 4:3 picture with black bars when the window has another shape, keeps
# running through Alt+Enter, and a key ends the show with status 0 and the report.
# Usage: window.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb or the X tools are missing.
set -u
program=$1

# shellcheck source=tests/e2e/lib/window_test.sh
. "$(dirname "$0")/lib/window_test.sh" Xvfb xdotool xwd xwininfo /usr/bin/convert

# Palette entry 0, the colour of empty smoke, in blue (40 of 63 gives 162 of 255): the
# whole screen is that colour, so the picture stands out from the black bars.
script="$work/window_test.txt"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"
expected_picture='srgb(0,0,162)'

# Standard input is not a terminal, so the show starts at once.
"$program" --fps=70 "$script" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name 'smokedots - window_test.txt' |
         head -n1)
[ -n "$window" ] || fail "no window titled 'smokedots - window_test.txt' appeared"

geometry() {  # prints: x y width height of the window on the root
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
pixel() {  # pixel X Y of a fresh screenshot of the root
  xwd -root -silent | /usr/bin/convert xwd:- -format "%[pixel:p{$1,$2}]" info:
}
# Waits up to 5 s for the pixel at X Y to become COLOUR.
wait_for_pixel() {
  local seen=
  for _ in $(seq 50); do
    seen=$(pixel "$1" "$2")
    [ "$seen" = "$3" ] && return 0
    sleep 0.1
  done
  echo "pixel ($1,$2) is $seen, expected $3"
  return 1
}

read -r x y width height < <(geometry)
echo "window $window at $x,$y size ${width}x$height"
# It opens at a whole multiple of 320 x 240 that fits the 1280 x 1024 screen.
[ $((width * 3)) -eq $((height * 4)) ] || fail "window ${width}x$height is not 4:3"
[ $((width % 320)) -eq 0 ] || fail "window width $width is not a multiple of 320"
wait_for_pixel $((x + width / 2)) $((y + height / 2)) "$expected_picture" ||
  fail "the picture is not shown"

# A wide window: the picture keeps 4:3 in the middle, with black bars left and right.
xdotool windowsize "$window" 1000 600
for _ in $(seq 50); do
  read -r x y width height < <(geometry)
  [ "$width" -eq 1000 ] && [ "$height" -eq 600 ] && break
  sleep 0.1
done
[ "$width" -eq 1000 ] && [ "$height" -eq 600 ] || fail "the window was not resized"
# The 4:3 picture in 1000 x 600 is 800 x 600, from x 100 to 899.
wait_for_pixel $((x + 50)) $((y + 300)) 'srgb(0,0,0)' || fail "no black bar on the left"
wait_for_pixel $((x + 950)) $((y + 300)) 'srgb(0,0,0)' || fail "no black bar on the right"
wait_for_pixel $((x + 110)) $((y + 300)) "$expected_picture" || fail "the picture's left edge"
wait_for_pixel $((x + 890)) $((y + 300)) "$expected_picture" || fail "the picture's right edge"

# Alt+Enter switches fullscreen and is not a show key.
xdotool keydown --window "$window" alt+Return
xdotool keyup --window "$window" alt+Return
sleep 0.5
kill -0 "$show_pid" 2>/dev/null || fail "Alt+Enter ended the show"
xdotool keydown --window "$window" F11
xdotool keyup --window "$window" F11
sleep 0.5
kill -0 "$show_pid" 2>/dev/null || fail "F11 ended the show"

# A key ends the show. Neither standard input nor standard output is a terminal, so the
# window stays on the report until the next key. Key-up is not sent after that one: the
# window may be gone by then.
press "$window" space
sleep 1
kill -0 "$show_pid" 2>/dev/null || fail "the window did not stay on the report"
grep -q 'Frames per second' "$work/out" || fail "no report on standard output"
xdotool keydown --window "$window" space
status=
for _ in $(seq 100); do
  if ! kill -0 "$show_pid" 2>/dev/null; then
    wait "$show_pid"
    status=$?
    break
  fi
  sleep 0.1
done
show_pid_was=$show_pid
show_pid=
[ -n "$status" ] || { show_pid=$show_pid_was; fail "the report did not end after a key"; }
[ "$status" -eq 0 ] || fail "exit status $status after a key, expected 0"
grep -q 'Press any key to begin.' "$work/out" || fail "no start-up text on standard output"
grep -q 'Frames per second' "$work/out" || fail "no report on standard output"
if LC_ALL=C grep -q $'\x1b' "$work/out"; then fail "escape bytes in redirected output"; fi
[ -s "$work/err" ] && fail "unexpected text on standard error"
echo "ok"
