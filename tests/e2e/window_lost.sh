#!/usr/bin/env bash
# The window taken away from outside. Another client destroying it (xdotool windowclose)
# or killing its connection (xkill, xdotool windowkill) ends the show like a closed
# window: the report, status 0, nothing on standard error. The X server killed during a
# show run from a terminal (tmux), twenty times with SIGTERM and SIGKILL at varying
# moments (it used to be a race): the show ends within seconds, the terminal is back in its
# mode (stty -g before and after), the report is printed, one line on standard error says
# that the connection was lost, and the status is 1; the same when another server has
# taken the display's number by the time the show notices (the show held stopped
# meanwhile): that server is not the window's. Under a limit of the address space the
# window either works or falls back; it never crashes; a window made too large for the
# memory ends the show with one line and status 1.
# Usage: window_lost.sh PROGRAM SOURCE_DIR. Exit 77 when Xvfb, the X tools or tmux are
# missing.
set -u
program=$1
for tool in Xvfb xdotool xkill tmux; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
socket="$work/tmux.sock"
xvfb_pid=
show_pid=
other_pid=
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  tmux -S "$socket" kill-server 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "--- stderr of the show:"
  cat "$work/err" 2>/dev/null
  failures=$((failures + 1))
}
# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"

script="$work/lost.txt"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"
title='smokedots - lost.txt'

# --- Another client takes the window away; the server stays.
start_xvfb
for how in windowclose xkill windowkill; do
  "$program" --fps=70 "$script" </dev/null >"$work/out" 2>"$work/err" &
  show_pid=$!
  window=$(find_window "$title")
  if [ -z "$window" ]; then
    fail "$how: no window appeared"
    continue
  fi
  sleep 0.3
  case $how in
    windowclose) xdotool windowclose "$window" ;;
    xkill) xkill -id "$window" >/dev/null ;;
    windowkill) xdotool windowkill "$window" ;;
  esac
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || fail "$how: status $status, expected 0"
  grep -q 'Frames per second' "$work/out" || fail "$how: no report"
  [ -s "$work/err" ] && fail "$how: unexpected text on standard error"
done

# --- Under a limit of the address space (not for sanitizer builds, which reserve more
# than that for themselves): the window, the fallback without a window, or "Not enough
# memory." with status 5; never a crash.
if ! ldd "$program" 2>/dev/null | grep -q 'libasan'; then
  (ulimit -v 500000; exec "$program" --fps=0 --frames=5 "$script" </dev/null >"$work/out" 2>"$work/err")
  status=$?
  case $status in
    0) grep -q 'Frames per second' "$work/out" || fail "address-space limit: no report" ;;
    5) grep -q 'Not enough memory.' "$work/out" || fail "address-space limit: status 5, no message" ;;
    *) fail "address-space limit: status $status" ;;
  esac
  # A window too large for the limit: at start, the show goes on without it; made that
  # large during the show, the show ends with one line and status 1.
  (ulimit -v 300000; exec "$program" --fps=0 --frames=5 --scale=32 "$script" </dev/null \
     >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" = 0 ] && grep -q 'no window can be opened (.*Out of memory); running without' \
    "$work/err" || fail "too large at start: status $status"
  (ulimit -v 300000; exec "$program" --fps=70 "$script" </dev/null >"$work/out" 2>"$work/err") &
  show_pid=$!
  window=$(find_window "$title")
  xdotool windowsize "$window" 10000 8000
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 1 ] || fail "too large during the show: status $status, expected 1"
  grep -q 'Frames per second' "$work/out" || fail "too large during the show: no report"
  [ "$(cat "$work/err")" = "smokedots: not enough memory for the window's picture; the show has ended" ] ||
    fail "too large during the show: not the one line on standard error"
fi
stop_xvfb

# --- The X server killed while a show runs from a terminal.
# start_other_server: another server on the number of $DISPLAY, just given up by the
# show's; waits until it accepts clients (it cannot start when a server of another test
# took the number first, which serves as well). $other_pid holds its process id.
start_other_server() {
  rm -f "$work/other"
  Xvfb "$DISPLAY" -displayfd 3 -nolisten tcp 3>"$work/other" 2>"$work/other.log" &
  other_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/other" ] && break
    kill -0 "$other_pid" 2>/dev/null || break
    sleep 0.1
  done
}

# kill_server_during_show SIGNAL DELAY ATTEMPT [RENDERER] [reuse]: with reuse, the show is
# stopped while its server is killed and another started on the same number.
kill_server_during_show() {
  local signal=$1 delay=$2 attempt=$3 renderer=${4:-} reuse=${5:-}
  start_xvfb
  tmux -S "$socket" kill-server 2>/dev/null
  # A server of its own for every attempt: a socket just given up by a server that is
  # still exiting can refuse the next one.
  socket="$work/tmux-$attempt.sock"
  rm -f "$work"/before "$work"/after "$work"/status "$work"/err
  cat >"$work/session.sh" <<SH
stty -g >"$work/before"
DISPLAY=$DISPLAY SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=$renderer "$program" --fps=70 "$script" 2>"$work/err"
echo \$? >"$work/status.tmp"
stty -g >"$work/after"
mv "$work/status.tmp" "$work/status"
sleep 60
SH
  tmux -S "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 "bash $work/session.sh" ||
    { fail "attempt $attempt: tmux did not start"; stop_xvfb; return; }
  # A loaded machine (a sanitizer build, tests side by side) can take seconds to start.
  local prompted=
  for _ in $(seq 400); do
    tmux -S "$socket" capture-pane -p -t t | grep -q 'Press any key' && { prompted=1; break; }
    sleep 0.05
  done
  [ -n "$prompted" ] || { fail "attempt $attempt: no start prompt within 20 s"; stop_xvfb; return; }
  tmux -S "$socket" send-keys -t t x
  window=$(find_window "$title")
  [ -n "$window" ] || { fail "attempt $attempt: no window appeared"; stop_xvfb; return; }
  sleep "$delay"
  local show=
  if [ -n "$reuse" ]; then
    show=$(pgrep -P "$(tmux -S "$socket" display -p -t t "#{pane_pid}")")
    kill -STOP "$show"
  fi
  kill "-$signal" "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  if [ -n "$reuse" ]; then
    start_other_server
    kill -CONT "$show"
  fi
  for _ in $(seq 200); do
    [ -s "$work/status" ] && break
    sleep 0.05
  done
  local label="attempt $attempt (SIG$signal after ${delay}s${renderer:+, renderer $renderer}${reuse:+, number reused})"
  if [ ! -s "$work/status" ]; then
    fail "$label: the show did not end within 10 s"
    for child in $(pgrep -P "$(tmux -S "$socket" display -p -t t "#{pane_pid}")"); do
      kill -9 "$child" 2>/dev/null
    done
    return
  fi
  status=$(cat "$work/status")
  [ "$status" = 1 ] || fail "$label: status $status, expected 1"
  cmp -s "$work/before" "$work/after" || fail "$label: the terminal was left in another mode"
  tmux -S "$socket" capture-pane -p -t t | grep -q 'Frames per second' ||
    fail "$label: no report on the terminal"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "connection to the X display .* was lost" "$work/err" ||
    fail "$label: standard error is not the one line about the lost connection"
}

delays=(0.1 0.35 0.6 0.85 0.2)
for attempt in $(seq 20); do
  signal=TERM
  [ $((attempt % 2)) = 0 ] && signal=KILL
  kill_server_during_show "$signal" "${delays[$((attempt % 5))]}" "$attempt"
done
# The same through SDL's OpenGL renderer (Mesa's software rasteriser here): the loss may
# come inside the graphics driver, which must not be called again.
if ls /usr/lib/*/dri/swrast_dri.so >/dev/null 2>&1; then
  for attempt in 21 22 23 24; do
    signal=TERM
    [ $((attempt % 2)) = 0 ] && signal=KILL
    kill_server_during_show "$signal" "${delays[$((attempt % 5))]}" "$attempt" opengl
  done
fi
for attempt in 25 26; do
  signal=TERM
  [ $((attempt % 2)) = 0 ] && signal=KILL
  kill_server_during_show "$signal" 0.3 "$attempt" "" reuse
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null && wait "$other_pid" 2>/dev/null
  other_pid=
done

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "ok"
