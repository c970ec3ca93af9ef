#!/usr/bin/env bash
# The show drawn into another program's window, against what that program (or any X
# client) may do to it: a window made as large as X allows (32767 x 32767) costs no more
# memory than a picture of the screen, the show drawn 4:3 into the part on the screen; a
# picture that does not fit in memory ends the show with one line and status 1; window ids
# from the command line and from XSCREENSAVER_WINDOW are read alike and refused alike; a
# window that cannot be drawn into is named for what it is; SIGTERM ends the show by that
# signal, after the clean-up, as a screensaver daemon expects of its hacks.
# Usage: foreign_window.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb or the X tools are missing.
set -u
program=$1
# shellcheck source=tests/e2e/lib/window_test.sh
. "$(dirname "$0")/lib/window_test.sh" Xvfb xdotool xwd xlogo /usr/bin/convert /usr/bin/python3

logo_pid=
held_pid=
big_xvfb_pid=
trap 'for pid in $logo_pid $held_pid $big_xvfb_pid; do kill "$pid" 2>/dev/null; done; cleanup' EXIT

# Palette entry 0 blue: the picture stands out from the black bars.
script="$work/blue.scene"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"
blue='srgb(0,0,162)'
black='srgb(0,0,0)'

# start_logo: an xlogo window of 640 x 480 at (10, 10); $logo is its id.
start_logo() {
  xlogo -geometry 640x480+10+10 2>/dev/null &
  logo_pid=$!
  logo=$(find_window xlogo)
  [ -n "$logo" ] || fail "xlogo's window did not appear"
}
stop_logo() {
  kill "$logo_pid" 2>/dev/null
  wait "$logo_pid" 2>/dev/null
  logo_pid=
}

# start_watched ARGS...: the program with those arguments through a parent that says how
# it ended ("signal N" or "status N") into $work/ending; $show_pid is the program's.
start_watched() {
  rm -f "$work/pid" "$work/ending"
  /usr/bin/python3 -c '
import subprocess, sys
child = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=open(sys.argv[1] + "/out", "w"),
                         stderr=open(sys.argv[1] + "/err", "w"))
open(sys.argv[1] + "/pid", "w").write(str(child.pid))
code = child.wait()
open(sys.argv[1] + "/ending", "w").write("signal %d" % -code if code < 0 else "status %d" % code)
' "$work" "$@" &
  held_pid=$!
  for _ in $(seq 100); do [ -s "$work/pid" ] && break; sleep 0.05; done
  show_pid=$(cat "$work/pid")
}
wait_watched() {
  wait "$held_pid"
  held_pid=
  show_pid=
}
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# 1. The window made 32767 x 32767 at (10, 10): the part on the 1280 x 1024 screen, 1270 x
# 1014, holds the 4:3 picture (1270 x 952 between bars of 31 rows); memory stays within a
# screen's picture (5 MB; a picture of the whole window would take 4 GB). Then SIGTERM.
start_logo
start_watched "$program" --window-id="$logo" "$script"
wait_for_picture 330 250 "$blue" || fail "the show is not drawn in the window"
before=$(resident_kb "$show_pid")
xdotool windowsize "$logo" 32767 32767
drawn=yes
wait_for_picture 640 45 "$blue" >/dev/null || drawn=no
after=$(resident_kb "$show_pid")
[ $((after - before)) -lt 40000 ] ||
  fail "the enlarged window took the show from $before kB to $after kB"
[ $drawn = yes ] || fail "the picture is not in the part of the enlarged window on the screen"
screenshot "$work/shot.png"
expect_pixels "$work/shot.png" "640 500 $blue" "11 500 $blue" "1279 500 $blue" \
  "640 45 $blue" "640 990 $blue" "640 1015 $black" ||
  fail "the picture is not 4:3 in the part of the window on the screen"
kill -TERM "$show_pid"
wait_watched
[ "$(cat "$work/ending")" = "signal 15" ] || fail "SIGTERM: $(cat "$work/ending"), expected signal 15"
[ -s "$work/out" ] && fail "text on standard output"
[ -s "$work/err" ] && fail "text on standard error"
stop_logo

# 2. The same under a memory limit, on a screen whose picture (48 MB) does not fit: the
# line of the program's own window and status 1. (Not for sanitizer builds, which reserve
# more address space than the limit leaves.)
if ! ldd "$program" 2>/dev/null | grep -q libasan; then
  stop_xvfb
  start_xvfb 4096x3072
  big_xvfb_pid=$xvfb_pid
  start_logo
  (ulimit -v 60000 && exec "$program" --window-id="$logo" "$script") </dev/null >"$work/out" \
    2>"$work/err" &
  show_pid=$!
  wait_for_picture 330 250 "$blue" || fail "the show is not drawn under the memory limit"
  xdotool windowsize "$logo" 32767 32767
  wait_exit "$show_pid" 20
  show_pid=
  [ "$status" = 1 ] || fail "a picture too large for memory: status $status, expected 1"
  grep -qx "smokedots: not enough memory for the window's picture; the show has ended" \
    "$work/err" || fail "a picture too large for memory: not the window's line"
  stop_logo
fi

# 3. Window ids, by option and by XSCREENSAVER_WINDOW: decimal or 0x, 32 bits, nothing else
# (010 is decimal 10, no window here); an input-only window cannot be drawn into.
mkfifo "$work/held"
exec 7<>"$work/held"
/usr/bin/python3 "$(dirname "$0")/lib/input_only_window.py" <&7 >"$work/input-only" &
held_pid=$!
for _ in $(seq 100); do [ -s "$work/input-only" ] && break; sleep 0.05; done
input_only=$(cat "$work/input-only")
[ -n "$input_only" ] || fail "no input-only window"
not_an_id="smokedots: XSCREENSAVER_WINDOW is not a window id: "
# how the window is named | status | standard error starts so
ids=(
  "--window-id=010|1|smokedots: cannot draw into the X window 0xa: "
  "XSCREENSAVER_WINDOW=010|1|smokedots: cannot draw into the X window 0xa: "
  "XSCREENSAVER_WINDOW=-1|2|$not_an_id'-1'"
  "XSCREENSAVER_WINDOW=99999999999999999999|2|$not_an_id'99999999999999999999'"
  "XSCREENSAVER_WINDOW= 0x1|2|$not_an_id' 0x1'"
  "XSCREENSAVER_WINDOW=0x100000001|2|$not_an_id'0x100000001'"
  "--window-id=0x100000001|2|smokedots: bad value in '--window-id=0x100000001'"
  "--window-id=$input_only|1|smokedots: cannot draw into the X window $input_only: it is an input-only window"
)
for row in "${ids[@]}"; do
  IFS='|' read -r named expected_status expected_err <<<"$row"
  if [[ $named == --* ]]; then
    "$program" "$named" "$script" </dev/null >"$work/out" 2>"$work/err" &
  else
    env "$named" "$program" "$script" </dev/null >"$work/out" 2>"$work/err" &
  fi
  show_pid=$!
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = "$expected_status" ] || fail "$named: status $status, expected $expected_status"
  [[ "$(head -n1 "$work/err")" == "$expected_err"* ]] ||
    fail "$named: standard error does not start with \"$expected_err\""
  [ -s "$work/out" ] && fail "$named: text on standard output"
done
# Without an X display to draw on, the line says so (DISPLAY unset or empty).
for display in unset empty; do
  if [ "$display" = unset ]; then
    env -u DISPLAY "$program" --window-id=0x1 "$script" </dev/null >"$work/out" 2>"$work/err"
  else
    env DISPLAY= "$program" --window-id=0x1 "$script" </dev/null >"$work/out" 2>"$work/err"
  fi
  status=$?
  [ "$status" = 1 ] || fail "DISPLAY $display: status $status, expected 1"
  grep -qx "smokedots: cannot draw into the X window 0x1: there is no X display (DISPLAY is not set)" \
    "$work/err" || fail "DISPLAY $display: $(cat "$work/err")"
done
echo "ok"
