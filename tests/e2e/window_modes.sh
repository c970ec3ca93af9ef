#!/usr/bin/env bash
# The window's sizes and modes under a real X server without a window manager: F11 fills
# the whole screen with the picture letterboxed (not cropped) and brings the window back
# where it was; the cursor hides in fullscreen and after two seconds without moving;
# --fullscreen starts there; --scale=N gives a window of N x 320x240; the
# window's icon is drawn in the show's colours. The same through SDL's renderer.
# Usage: window_modes.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb or the X tools are missing.
set -u
program=$1
# shellcheck source=tests/e2e/lib/window_test.sh
. "$(dirname "$0")/lib/window_test.sh" Xvfb xdotool xwd xwininfo xprop /usr/bin/convert

# Palette entries 0..254 blue (40 of 63 gives 162), 255 (the dots' colour) red: the
# screen is all entry 0, so the picture stands out from the black bars, and the icon's
# centre is red.
script="$work/modes.txt"
printf 'p000 254  00 00 00 00 40 40\np255 255  63 00 00 63 00 00\n' >"$script"
blue='srgb(0,0,162)'
black='srgb(0,0,0)'
title='smokedots - modes.txt'

# start_show ARGS...: a show with those options; $window is its window.
start_show() {
  "$program" --fps=70 "$@" "$script" </dev/null >"$work/out" 2>"$work/err" &
  show_pid=$!
  window=$(find_window "$title")
  [ -n "$window" ] || fail "no window appeared for $*"
}
end_show() {
  press_until_exit "$window" space "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || fail "status $status after a key, expected 0"
  grep -q 'Frames per second' "$work/out" || fail "no report"
  [ -s "$work/err" ] && fail "unexpected text on standard error"
}

# The 1280 x 1024 screen holds a 4:3 picture of 1280 x 960 from row 32 to row 991.
letterboxed=("640 10 $black" "640 1010 $black" "640 33 $blue" "640 990 $blue"
             "1 500 $blue" "1278 500 $blue" "2 34 $blue" "1277 989 $blue")

# F11 without a window manager: the window itself covers the screen, and comes back.
start_show
read -r x y width height < <(geometry "$window")
[ "$width" = 960 ] && [ "$height" = 720 ] || fail "window ${width}x$height, expected 960x720"
press "$window" F11
wait_for_geometry "$window" "0 0 1280 1024" || fail "F11 did not fill the screen"
sleep 0.3
screenshot "$work/full.png"
expect_pixels "$work/full.png" "${letterboxed[@]}" || fail "fullscreen is not letterboxed"
press "$window" F11
wait_for_geometry "$window" "$x $y 960 720" || fail "F11 again did not bring the window back"
sleep 0.3
screenshot "$work/back.png"
expect_pixels "$work/back.png" "$((x + 1)) $((y + 1)) $blue" "$((x + 958)) $((y + 718)) $blue" \
  "$((x - 2)) $((y + 300)) $black" || fail "the window's picture after fullscreen"
# Alt+Enter does the same.
press "$window" alt+Return
wait_for_geometry "$window" "0 0 1280 1024" || fail "Alt+Enter did not fill the screen"
press "$window" alt+Return
wait_for_geometry "$window" "$x $y 960 720" || fail "Alt+Enter again did not come back"

# The cursor: shown while the mouse moves over the window, hidden after two seconds
# without moving and in fullscreen even while it moves (skipped when XFixes cannot be read).
cursor() { /usr/bin/python3 "$(dirname "$0")/lib/cursor_shown.py" 2>/dev/null; }
if [ "$(cursor)" = shown ]; then
  xdotool mousemove --window "$window" 100 100
  sleep 0.2
  xdotool mousemove --window "$window" 120 110
  sleep 0.3
  [ "$(cursor)" = shown ] || fail "the cursor is hidden while the mouse moves"
  sleep 2.5
  [ "$(cursor)" = hidden ] || fail "the cursor still shows after two seconds without moving"
  xdotool mousemove --window "$window" 130 120
  sleep 0.3
  [ "$(cursor)" = shown ] || fail "the cursor does not come back when the mouse moves"
  press "$window" F11
  wait_for_geometry "$window" "0 0 1280 1024" || fail "F11 did not fill the screen"
  xdotool mousemove 300 300
  sleep 0.3
  [ "$(cursor)" = hidden ] || fail "the cursor shows in fullscreen"
  press "$window" F11
  wait_for_geometry "$window" "$x $y 960 720" || fail "F11 again did not bring the window back"
else
  echo "note: the cursor is not checked (XFixes cannot be read)"
fi

# The icon: 32 x 32, the dots' colour (red) at the centre and entry 0 (blue) towards the rim.
icon=$(xprop -id "$window" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON | sed 's/.*= //; s/,//g')
read -r -a values <<<"$icon"
[ "${values[0]:-}" = 32 ] && [ "${values[1]:-}" = 32 ] || fail "no 32x32 icon: ${icon:0:60}"
centre=${values[$((2 + 16 * 32 + 16))]}
rim=${values[$((2 + 16 * 32 + 1))]}
[ "$centre" = $((0xFFFF0000)) ] || fail "icon centre $centre, expected red"
[ "$rim" = $((0xFF0000A2)) ] || fail "icon rim $rim, expected blue"
end_show

# --fullscreen starts there, and F11 leaves it for the default window.
start_show --fullscreen
wait_for_geometry "$window" "0 0 1280 1024" || fail "--fullscreen did not fill the screen"
sleep 0.3
screenshot "$work/start.png"
expect_pixels "$work/start.png" "${letterboxed[@]}" || fail "--fullscreen is not letterboxed"
press "$window" F11
for _ in $(seq 50); do
  read -r x y width height < <(geometry "$window")
  [ "$width" = 960 ] && break
  sleep 0.1
done
[ "$width" = 960 ] && [ "$height" = 720 ] || fail "leaving --fullscreen gave ${width}x$height"
end_show

# Through SDL's own renderer (as with a graphics processor): the same letterboxed picture.
SDL_RENDER_DRIVER=software start_show
press "$window" F11
wait_for_geometry "$window" "0 0 1280 1024" || fail "F11 with the renderer did not fill the screen"
sleep 0.3
screenshot "$work/renderer.png"
expect_pixels "$work/renderer.png" "${letterboxed[@]}" || fail "the renderer's fullscreen picture"
end_show

# --scale=N: a window of N x 320x240, also larger than the screen would suggest.
for scale in 1 2 4; do
  start_show --scale=$scale
  read -r x y width height < <(geometry "$window")
  [ "$width" = $((320 * scale)) ] && [ "$height" = $((240 * scale)) ] ||
    fail "--scale=$scale gave ${width}x$height"
  end_show
done
echo "ok"
