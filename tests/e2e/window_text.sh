#!/usr/bin/env bash
# The window before and after the show: it opens at start-up on the 80 x 25 text screen,
# which shows what the terminal shows (read back cell by cell in the console font); a key
# in the window starts the show; without a terminal the report stays in the window until
# a key; a missing font costs one line and the text, not the show. And the show drawn into
# another program's window (--window-id, XSCREENSAVER_WINDOW) and the root window.
# Usage: window_text.sh PROGRAM SOURCE_DIR. Exit 77 when a tool or the font is missing.
set -u
program=$1
font=/usr/share/consolefonts/Uni2-VGA16.psf.gz

for tool in Xvfb xdotool xwd xwininfo xlogo tmux setsid /usr/bin/convert /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done
[ -r "$font" ] || { echo "skip: $font is not installed"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
show_pid=
logo_pid=
cleanup() {
  tmux -S "$work/tmux" kill-server 2>/dev/null
  tmux -S "$work/tmux-close" kill-server 2>/dev/null
  for pid in $show_pid $logo_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- stderr of the show:"; cat "$work/err" 2>/dev/null; exit 1; }

# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb 1280x1024
cells="$(dirname "$0")/lib/text_cells.py"
status=

# A few summary lines, then the picture all palette entry 0: blue.
script="$work/text.scene"
printf 'p000 255  00 00 00 00 40 40\ntsx 09\nhx 160\niy 002\n' >"$script"
blue='srgb(0,0,162)'
title='smokedots - text.scene'

# wait_for_text WINDOW EXPECTED.txt: up to 10 s for the window to show that text.
wait_for_text() {
  local x y width height
  read -r x y width height < <(geometry "$1")
  for _ in $(seq 20); do
    screenshot "$work/text.png"
    /usr/bin/python3 "$cells" "$work/text.png" "$x" "$y" "$width" "$height" "$font" "$2" \
      >"$work/cells.log" && return 0
    sleep 0.5
  done
  cat "$work/cells.log"
  return 1
}

# 1. From a terminal: the window shows the prompt as the terminal does, and a key pressed
# in the window starts the show.
tmux -S "$work/tmux" new-session -d -s t -x 80 -y 25 \
  "'$program' --scale=3 '$script' 2>'$work/err'; echo \"status \$?\" >'$work/status'; sleep 60"
window=$(find_window "$title")
[ -n "$window" ] || fail "no window at the prompt"
for _ in $(seq 100); do
  tmux -S "$work/tmux" capture-pane -p -t t >"$work/terminal.txt"
  grep -q 'Press any key to begin.' "$work/terminal.txt" && break
  sleep 0.1
done
grep -q 'Yaw   increment :2' "$work/terminal.txt" || fail "no summary line in the terminal"
wait_for_text "$window" "$work/terminal.txt" || fail "the window does not show the terminal's text"
# Resized at the prompt: the text screen is drawn again, 4:3 between black bars.
xdotool windowsize "$window" 1000 600
read -r x y _ _ < <(geometry "$window")
wait_for_geometry "$window" "$x $y 1000 600" || fail "the window was not resized at the prompt"
wait_for_text "$window" "$work/terminal.txt" || fail "the resized window lost the text"
press "$window" space
read -r x y width height < <(geometry "$window")
wait_for_picture $((x + width / 2)) $((y + height / 2)) "$blue" ||
  fail "a key in the window did not start the show"
press "$window" space
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
grep -qx 'status 0' "$work/status" || fail "the show did not end with status 0 after a key"
tmux -S "$work/tmux" kill-server

# The window's close button at the prompt (here: another program destroying the window)
# ends the program there, as the terminal hanging up would: status 129, no report. (A
# tmux server of its own: the first one may still be shutting down.)
tmux -S "$work/tmux-close" new-session -d -s t -x 80 -y 25 \
  "'$program' --scale=2 '$script' >'$work/out' 2>'$work/err'; echo \"status \$?\" >'$work/status'; sleep 60"
window=$(find_window "$title")
[ -n "$window" ] || fail "no window at the prompt, the second time"
rm -f "$work/status"
for _ in $(seq 100); do grep -q 'Press any key' "$work/out" 2>/dev/null && break; sleep 0.1; done
xdotool windowclose "$window"
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
grep -qx 'status 129' "$work/status" || fail "closing the window at the prompt: $(cat "$work/status")"
grep -q 'Frames per second' "$work/out" && fail "a report after the window was closed at the prompt"
tmux -S "$work/tmux-close" kill-server

# 2. Without a terminal (as from a desktop menu) the show starts at once; after the key
# that ends it, the window keeps the report until the next key.
setsid "$program" --scale=3 "$script" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
window=$(find_window "$title")
[ -n "$window" ] || fail "no window without a terminal"
read -r x y width height < <(geometry "$window")
wait_for_picture $((x + width / 2)) $((y + height / 2)) "$blue" || fail "the show did not start"
press "$window" space
for _ in $(seq 50); do grep -q 'low :' "$work/out" && break; sleep 0.1; done
# The report as the text screen places it: columns 40 from row 5, then "low :" after two
# line feeds; standard output has the same text without the cursor's places.
/usr/bin/python3 - "$work/out" "$work/report.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
found = re.search(r"Frames per second-----------------(\S+high:\S+)\n\n(low :\S+)$", text)
if not found:
    sys.exit("no report at the end of standard output: %r" % text[-120:])
rows = [""] * 25
rows[4] = " " * 39 + "Frames per second"
rows[5] = " " * 39 + "-----------------"
rows[6] = " " * 39 + found.group(1)
rows[8] = found.group(2)
open(sys.argv[2], "w").write("\n".join(rows))
PY
[ -s "$work/report.txt" ] || fail "no report on standard output"
wait_for_text "$window" "$work/report.txt" || fail "the window does not show the report"
kill -0 "$show_pid" 2>/dev/null || fail "the window did not stay on the report"
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$window")" = "$title (press any key to close)" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$window")" = "$title (press any key to close)" ] ||
  fail "the report's title: '$(xdotool getwindowname "$window")'"
press_until_exit "$window" space "$show_pid" 10
show_pid=
[ "$status" = 0 ] || fail "status $status after the report's key, expected 0"
[ -s "$work/err" ] && fail "unexpected text on standard error"

# Without a terminal, an error that stops the program before the show is shown on the text
# screen after what standard output wrote (nobody reads standard error from a desktop
# menu), until a key or the close button; the status is the error's.
printf 'm 1\nod 1\n' >"$work/dots.scene"
for _ in $(seq 25); do printf '|.........................\n'; done >>"$work/dots.scene"
# script | status | how the window is left
stops=(
  "$work/dots.scene|5|key"
  "$work/missing.scene|6|close"
)
for row in "${stops[@]}"; do
  IFS='|' read -r stop_script stop_status leave <<<"$row"
  setsid "$program" --scale=2 "$stop_script" </dev/null >"$work/out" 2>"$work/err" &
  show_pid=$!
  window=$(find_window "smokedots - ${stop_script##*/}")
  [ -n "$window" ] || fail "no window for ${stop_script##*/}"
  for _ in $(seq 100); do [ -s "$work/err" ] && break; sleep 0.1; done
  # The screen as a teletype leaves it: standard output, then the error from a row's start.
  /usr/bin/python3 - "$work/out" "$work/err" "$work/stop.txt" <<'PY'
import sys
out, err = (open(name, encoding="latin-1").read() for name in sys.argv[1:3])
rows, column = [""], 0
for char in out + ("\n" if out and not out.endswith("\n") else "") + err:
    if char == "\n" or column == 80:
        rows.append("")
        column = 0
    if char != "\n":
        rows[-1] += char
        column += 1
open(sys.argv[3], "w").write("\n".join(rows[-25:]))
PY
  wait_for_text "$window" "$work/stop.txt" || fail "${stop_script##*/}: the window does not show the error"
  kill -0 "$show_pid" 2>/dev/null || fail "${stop_script##*/}: the window did not stay on the error"
  if [ "$leave" = key ]; then
    press_until_exit "$window" space "$show_pid" 10
  else
    xdotool windowclose "$window"
    wait_exit "$show_pid" 10
  fi
  show_pid=
  [ "$status" = "$stop_status" ] || fail "${stop_script##*/}: status $status, expected $stop_status"
done

# 3. No font: one line says why, escaped as every path is, and the show is still shown at
# once, also for a font setting that would never end (a FIFO without a writer, a pipe that
# stays open) or a damaged file whose name holds a line feed and an escape.
mkfifo "$work/fifo" "$work/held"
exec 7<>"$work/held"  # standard input of the show: a pipe that never ends
damaged="$work/bad"$'\n\e[31m'".psf.gz"
printf '\037\213\010\000\000\000\000\000\000\003\007\000' >"$damaged"
# font setting | the reason in the line
fonts=(
  "|SMOKEDOTS_FONT is set but empty"
  "$work/fifo|not a regular file"
  "/dev/stdin|not a regular file"
  "$damaged|(invalid block type)"
)
for row in "${fonts[@]}"; do
  font_setting=${row%|*}
  reason=${row##*|}
  SMOKEDOTS_FONT=$font_setting setsid "$program" --scale=2 --frames=210 "$script" <&7 \
    >/dev/null 2>"$work/err" &
  show_pid=$!
  window=$(find_window "$title")
  [ -n "$window" ] || fail "no window with the font '$font_setting'"
  read -r x y width height < <(geometry "$window")
  wait_for_picture $((x + width / 2)) $((y + height / 2)) "$blue" ||
    fail "no show with the font '$font_setting'"
  wait_exit "$show_pid" 20
  show_pid=
  [ "$status" = 0 ] || fail "status $status with the font '$font_setting'"
  if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -qF "$reason" "$work/err" ||
    grep -q $'\e' "$work/err"; then
    fail "not one line saying '$reason' for the font '$font_setting'"
  fi
done

# 4. Another program's window, named by --window-id (also with one dash, the screensaver
# habit) and by XSCREENSAVER_WINDOW: the show
# fills it at 4:3 from the start, follows its size, writes nothing on standard output and
# ends by SIGTERM (128 + 15 to the shell) when sent SIGTERM.
xlogo -geometry 640x480+0+0 2>/dev/null &
logo_pid=$!
logo=$(find_window xlogo)
[ -n "$logo" ] || fail "xlogo's window did not appear"
for way in option one-dash environment; do
  if [ $way = option ]; then
    "$program" --window-id="$logo" "$script" </dev/null >"$work/out" 2>"$work/err" &
  elif [ $way = one-dash ]; then
    "$program" -window-id "$logo" "$script" </dev/null >"$work/out" 2>"$work/err" &
  else
    XSCREENSAVER_WINDOW=$(printf '0x%x' "$logo") "$program" "$script" >"$work/out" 2>"$work/err" &
  fi
  show_pid=$!
  xdotool windowsize "$logo" 640 480
  wait_for_geometry "$logo" "0 0 640 480" || fail "xlogo was not resized back"
  wait_for_picture 320 240 "$blue" || fail "$way: the show is not drawn in the window"
  # 800 x 300: a 400 x 300 picture in the middle, black bars left and right.
  xdotool windowsize "$logo" 800 300
  wait_for_picture 100 150 'srgb(0,0,0)' || fail "$way: no black bar after a resize"
  wait_for_picture 400 150 "$blue" || fail "$way: the resize was not followed"
  screenshot "$work/shot.png"
  expect_pixels "$work/shot.png" "700 150 srgb(0,0,0)" "205 150 $blue" "595 150 $blue" ||
    fail "$way: the picture is not 4:3 in the resized window"
  kill -TERM "$show_pid"
  wait_exit "$show_pid" 5
  show_pid=
  [ "$status" = 143 ] || fail "$way: status $status after SIGTERM, expected 143"
  [ -s "$work/out" ] && fail "$way: text on standard output"
  [ -s "$work/err" ] && fail "$way: text on standard error"
done
kill "$logo_pid"
wait "$logo_pid" 2>/dev/null
logo_pid=

# A window that is not there: one line, status 1, no show running unseen.
"$program" --window-id=0x7fffff0 "$script" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
wait_exit "$show_pid" 10
show_pid=
[ "$status" = 1 ] || fail "a missing window: status $status, expected 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a missing window: not one line on standard error"
[ -s "$work/out" ] && fail "a missing window: text on standard output"

# 5. The root window.
"$program" --root "$script" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
wait_for_picture 640 512 "$blue" || fail "the show is not drawn on the root window"
kill -TERM "$show_pid"
wait_exit "$show_pid" 5
show_pid=
[ "$status" = 143 ] || fail "--root: status $status after SIGTERM"
echo "ok"
