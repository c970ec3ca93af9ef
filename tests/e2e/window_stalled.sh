#!/usr/bin/env bash
# An X server that does not answer. Stopped (SIGSTOP) before the show, the window is not
# waited for: one line names the display, and the show runs without a window. Stopped
# during the show, no call waits on it for long: the show ends within about a second, a
# SIGTERM sent then is honoured (the report, status 143), and the line says the connection
# was lost. A display with no server at all gives its name and the reason.
# Usage: window_stalled.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb is missing.
set -u
program=$1
source_dir=$2
command -v Xvfb >/dev/null 2>&1 || { echo "skip: Xvfb is not installed"; exit 77; }
scene=$source_dir/tests/e2e/display_fixture.scene

work=$(mktemp -d)
xvfb_pid=
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -CONT "$xvfb_pid" 2>/dev/null && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"
unset SDL_VIDEODRIVER

# wait_for_exit SECONDS: waits for $show_pid that long at most; its status in $status.
wait_for_exit() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$show_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$show_pid" 2>/dev/null; then
    status=hung
    kill -9 "$show_pid"
  else
    status=0
    wait "$show_pid" || status=$?
  fi
  show_pid=
}

start_xvfb

# Stopped before the show: the connection is not waited for.
kill -STOP "$xvfb_pid"
"$program" --fps=0 --frames=3 "$scene" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
wait_for_exit 10
[ "$status" = 0 ] || fail "a stopped server at the start: status $status"
grep -qx "smokedots: no window can be opened (the X display '$DISPLAY' does not answer); running without a display" \
  "$work/err" || fail "a stopped server at the start: $(cat "$work/err")"
grep -q 'Frames per second' "$work/out" || fail "a stopped server at the start: no report"
kill -CONT "$xvfb_pid"

# Stopped during the show, then SIGTERM: ended within seconds, the report printed.
"$program" --fps=70 "$scene" </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
for _ in $(seq 100); do grep -q 'Press any key' "$work/out" && break; sleep 0.1; done
sleep 1
kill -STOP "$xvfb_pid"
sleep 0.2
kill -TERM "$show_pid"
started=$SECONDS
wait_for_exit 10
[ "$status" = 143 ] || fail "a server stopped during the show, then SIGTERM: status $status"
[ $((SECONDS - started)) -le 3 ] || fail "the show took $((SECONDS - started)) s to end"
grep -q "the connection to the X display '$DISPLAY' was lost; the show has ended" "$work/err" ||
  fail "a server stopped during the show: $(cat "$work/err")"
grep -q 'Frames per second' "$work/out" || fail "a server stopped during the show: no report"
kill -CONT "$xvfb_pid"
stop_xvfb

# No server on the display: its name and the reason.
DISPLAY=:4321 "$program" --fps=0 --frames=2 "$scene" </dev/null >/dev/null 2>"$work/err"
grep -q "no window can be opened (the X display ':4321' cannot be reached: .*); running without a display" \
  "$work/err" || fail "a display without a server: $(cat "$work/err")"
# A driver name with a line feed keeps the line one line.
DISPLAY=:4321 SDL_VIDEODRIVER=$'x11\nx' "$program" --fps=0 --frames=2 "$scene" </dev/null \
  >/dev/null 2>"$work/err"
[ "$(wc -l <"$work/err")" = 1 ] || fail "SDL_VIDEODRIVER with a line feed: $(cat "$work/err")"

[ "$failures" = 0 ] || exit 1
echo "window stalled: ok"
