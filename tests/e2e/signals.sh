#!/usr/bin/env bash
# Signals and the terminal, in a real terminal (tmux, 80 x 25): SIGINT (as Ctrl-C), SIGTERM
# and SIGHUP while the start key is awaited, while the show runs (without a display and in
# the terminal display) and while the report prints; a second signal; and standard output
# closed early ("| head -n 1"); signals while the script is read (a FIFO whose writer stalls
# or has not come, with Ctrl+Z and fg; /dev/zero) and two signals of different kinds;
# Ctrl+\ (SIGQUIT) at the prompt and in the show; Ctrl+S as a key; Ctrl+Z and fg in the
# terminal display. Every time the terminal must be back in the mode it was in (stty -g
# before and after), the alternate screen left and the cursor shown, and the exit status
# must say what happened.
# Usage: signals.sh PROGRAM SOURCE_DIR. Exit 77 when tmux is missing.
set -u
program=$1
source_dir=$2
command -v tmux >/dev/null 2>&1 || { echo "skip: tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket="$work/tmux.sock"
cleanup() {
  for server in "$work"/*.sock; do tmux -S "$server" kill-server 2>/dev/null; done
  rm -rf "$work"
}
# Every session gets a server of its own: a new server on the socket of one just killed
# can fail to start while the old one is still going away.
sessions=0
fresh_server() {
  tmux -S "$socket" kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket="$work/tmux$sessions.sock"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -S "$socket" capture-pane -p -t t 2>/dev/null | sed '/^$/d'
  failures=$((failures + 1))
}

script="$work/scene.txt"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"

# shellcheck source=lib/poll.sh
. "$(dirname "$0")/lib/poll.sh"
screen_has() { tmux -S "$socket" capture-pane -p -t t | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }
file_filled() { [ -s "$1" ]; }

# start_session COMMAND: runs COMMAND (a line of bash; $pidfile names the file for the
# program's process id) in a fresh terminal, with the terminal's mode saved before and
# after, and the status after.
start_session() {
  fresh_server
  pid=
  rm -f "$work"/pid "$work"/before "$work"/after "$work"/status
  cat >"$work/session.sh" <<SH
export pidfile="$work/pid" program="$program" script="$script"
trap : INT QUIT  # Ctrl-C and Ctrl-\\ reach the shell too; it waits for the program and goes on
ulimit -c 0  # SIGQUIT leaves no core file behind
stty -g >"$work/before"
$1
echo "\$status" >"$work/status.tmp"
stty -g >"$work/after"
mv "$work/status.tmp" "$work/status"
sleep 60
SH
  tmux -S "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 "bash $work/session.sh" ||
    { fail "tmux did not start"; return 1; }
  poll file_filled "$work/pid" || { fail "the program did not start"; return 1; }
  pid=$(cat "$work/pid")
}
run_program() {
  echo "sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" $* \"\$script\"'; status=\$?"
}

# send SIGNAL: Ctrl-C for INT, as a user would; kill for the others.
send() {
  if [ "$1" = INT ]; then
    tmux -S "$socket" send-keys -t t C-c
  else
    kill -"$1" "$pid"
  fi
}

# finish NAME EXPECTED...: waits for the status, which must be one of EXPECTED, and
# checks that the terminal is back as it was.
finish() {
  local name=$1
  shift
  poll file_filled "$work/status" || { fail "$name: the program did not end"; kill -KILL "$pid"; return; }
  local status
  status=$(cat "$work/status")
  local ok=1
  for expected in "$@"; do [ "$status" = "$expected" ] && ok=0; done
  [ "$ok" -eq 0 ] || fail "$name: exit status $status, expected $*"
  cmp -s "$work/before" "$work/after" ||
    fail "$name: terminal mode not restored: before $(cat "$work/before"), after $(cat "$work/after")"
  local modes
  modes=$(tmux -S "$socket" display -p -t t '#{alternate_on} #{cursor_flag}')
  [ "$modes" = "0 1" ] || fail "$name: alternate screen and cursor flags are '$modes', expected '0 1'"
}

declare -A number=([INT]=2 [TERM]=15 [HUP]=1)

for signal in INT TERM HUP; do
  status_of_signal=$((128 + number[$signal]))

  # While the start key is awaited: the program ends there, nothing more is printed.
  start_session "$(run_program --display=none --fps=70)" || continue
  poll screen_has 'Press any key to begin.' || fail "start $signal: no start-up text"
  send "$signal"
  finish "start $signal" "$status_of_signal"
  screen_has 'Press any key to begin.' || fail "start $signal: the start-up text was cleared"
  screen_lacks 'Frames per second' || fail "start $signal: a report was printed"

  # While the show runs, without a display and in the terminal: the show ends like a key,
  # the report is printed.
  for display in none terminal; do
    start_session "$(run_program --display=$display --fps=70)" || continue
    poll screen_has 'Press any key to begin.' || fail "show $display $signal: no start-up text"
    tmux -S "$socket" send-keys -t t x
    poll screen_lacks 'Press any key to begin.' || fail "show $display $signal: no show"
    sleep 0.3
    send "$signal"
    finish "show $display $signal" "$status_of_signal"
    poll screen_has 'low :' || fail "show $display $signal: no report"
  done

  # While the report prints: the key that ends the show, and the signal right behind it,
  # sent to the program alone (a Ctrl-C there could also hit the commands after it).
  start_session "$(run_program --display=none --fps=0)" || continue
  poll screen_has 'Press any key to begin.' || fail "report $signal: no start-up text"
  tmux -S "$socket" send-keys -t t x
  poll screen_lacks 'Press any key to begin.' || fail "report $signal: no show"
  tmux -S "$socket" send-keys -t t q
  kill -"$signal" "$pid" 2>/dev/null
  finish "report $signal" 0 "$status_of_signal"
done

# Ctrl+\ (SIGQUIT) at the start prompt and in the show: the program dies by the signal, with
# the terminal's mode, the normal screen and the cursor put back first.
start_session "$(run_program --display=terminal --fps=70)"
poll screen_has 'Press any key to begin.' || fail "quit at prompt: no start-up text"
tmux -S "$socket" send-keys -t t 'C-\'
finish "quit at prompt" 131
for display in none terminal; do
  start_session "$(run_program --display=$display --fps=70)" || continue
  poll screen_has 'Press any key to begin.' || fail "quit $display: no start-up text"
  tmux -S "$socket" send-keys -t t x
  poll screen_lacks 'Press any key to begin.' || fail "quit $display: no show"
  sleep 0.3
  tmux -S "$socket" send-keys -t t 'C-\'
  finish "quit $display" 131
done

# Ctrl+S is a key like any other (no output flow control while the show owns the terminal):
# it ends the show, and the q behind it is left for the shell.
start_session "$(run_program --display=terminal --fps=70)"
poll screen_has 'Press any key to begin.' || fail "ctrl-s: no start-up text"
tmux -S "$socket" send-keys -t t x
poll screen_lacks 'Press any key to begin.' || fail "ctrl-s: no show"
sleep 0.3
tmux -S "$socket" send-keys -t t C-s q
finish "ctrl-s" 0
poll screen_has 'low :' || fail "ctrl-s: no report"

# A second signal while the first is being handled ends the program at once.
start_session "$(run_program --display=terminal --fps=70)"
poll screen_has 'Press any key to begin.' || fail "second signal: no start-up text"
tmux -S "$socket" send-keys -t t x
poll screen_lacks 'Press any key to begin.' || fail "second signal: no show"
kill -TERM "$pid"
kill -TERM "$pid"
finish "second signal" 143

# Standard output closed early: the program ends at its next write (the report), with the
# status of SIGPIPE and the terminal restored.
start_session "sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" --display=none --fps=0 \"\$script\"' | head -n 1; status=\${PIPESTATUS[0]}"
poll screen_has 'Press any key to begin.' || fail "closed output: no first line"
tmux -S "$socket" send-keys -t t x
sleep 0.3
tmux -S "$socket" send-keys -t t q
finish "closed output" 141
[ "$(tmux -S "$socket" capture-pane -p -t t | grep -c .)" -eq 1 ] ||
  fail "closed output: more than head's one line on the screen"

# A recording into a pipe whose reader went away: the write fails while the show runs,
# with the terminal in raw mode; the recording stops with one line, the show goes on to
# its report, status 1, and the terminal comes back.
mkfifo "$work/recording.gif"
start_session "head -c 0 <'$work/recording.gif' >/dev/null & sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" --display=none --fps=70 --record-scale=4 --record='$work/recording.gif' \"\$script\"' 2>'$work/recording.err'; status=\$?"
poll screen_has 'Press any key to begin.' || fail "closed recording: no first line"
tmux -S "$socket" send-keys -t t x
sleep 1
tmux -S "$socket" send-keys -t t q
finish "closed recording" 1
grep -qx "smokedots: cannot write the recording '$work/recording.gif': Broken pipe" \
  "$work/recording.err" || fail "closed recording: $(cat "$work/recording.err")"
tmux -S "$socket" capture-pane -p -t t | grep -q 'Frames per second' ||
  fail "closed recording: no report"

# job_program ARGUMENTS: a line of bash that runs the program as a job of its own, with
# job control on, so that Ctrl+Z stops it (the shell's status 148) and the shell goes on;
# the shell brings it back with fg each time the test creates the file $work/fg.
job_program() {
  echo "set -m; sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" $*'; status=\$?
while [ \$status -eq 148 ]; do
  until [ -e '$work/fg' ]; do sleep 0.05; done; rm -f '$work/fg'; fg >/dev/null; status=\$?
done"
}
stopped() { [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = T ]; }
# The program has its signal handlers (SIGINT, bit 1 of the caught mask): signals sent now
# meet the program, not the defaults of a process still starting.
handling() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> 1) & 1))
}
running() { [ -e "/proc/$pid" ] && ! stopped && [ ! -e "$work/status" ]; }
# stop_and_continue NAME: Ctrl+Z, as a user would type it, then fg.
stop_and_continue() {
  tmux -S "$socket" send-keys -t t C-z
  poll stopped || fail "$1: Ctrl+Z did not stop the program"
  touch "$work/fg"
  poll running || fail "$1: fg did not continue the program"
}

# A script from a FIFO whose writer stalls, and Ctrl+Z and fg while it is read: the
# interrupted read is waited through, and the whole script is read.
galaxy="$source_dir/examples/galaxy.scene"
fifo="$work/fifo-stalled"
mkfifo "$fifo"
"$program" --display=none --fps=0 --frames=1 "$galaxy" </dev/null | sed '/Press any key/q' >"$work/expected"
start_session "$(job_program --display=none --fps=0 --frames=1 "$fifo" ">$work/out")"
(head -c 300 "$galaxy"; sleep 1.5; tail -c +301 "$galaxy") >"$fifo" &
writer=$!
poll handling
sleep 0.3
stop_and_continue "stalled FIFO"
poll grep -q 'Press any key' "$work/out" || fail "stalled FIFO: no start prompt"
tmux -S "$socket" send-keys -t t x
finish "stalled FIFO" 0
sed '/Press any key/q' "$work/out" | cmp -s - "$work/expected" ||
  fail "stalled FIFO: $(grep -c . "$work/out") lines printed, the whole script gives $(grep -c . "$work/expected") and a report"

# A FIFO that has no writer yet: Ctrl+Z and fg there go on waiting; a signal ends the
# program with its status, as at the start prompt. Each case has a FIFO of its own, so
# that no writer left over from another can feed it.
fifo="$work/fifo-no-writer"
mkfifo "$fifo"
start_session "$(job_program --display=none --fps=0 --frames=1 "$fifo")"
poll handling
stop_and_continue "FIFO without a writer"
sleep 0.2
running || fail "FIFO without a writer: Ctrl+Z and fg ended the program"
cat "$script" >"$fifo" &
writer=$!
poll screen_has 'Press any key to begin.' || fail "FIFO without a writer: no start prompt after the writer came"
tmux -S "$socket" send-keys -t t x
finish "FIFO without a writer" 0
kill "$writer" 2>/dev/null
for signal in INT TERM HUP; do
  fifo="$work/fifo-$signal"
  mkfifo "$fifo"
  start_session "$(job_program --display=none "$fifo")"
  poll handling
  send "$signal"
  finish "FIFO without a writer, $signal" $((128 + number[$signal]))
  screen_lacks 'cannot open' || fail "FIFO without a writer, $signal: an error was printed"
done

# A script that never ends: a first signal stops its reading, as at the start prompt.
for signal in INT TERM HUP; do
  start_session "sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" --display=none /dev/zero'; status=\$?"
  poll handling
  send "$signal"
  finish "endless script, $signal" $((128 + number[$signal]))
done

# Two signals of different kinds: the second ends the program at once, with its own
# status, also while the show runs in the terminal display (then without a report). Both
# are sent while the program is stopped, so that they arrive together; the lower number
# is delivered first.
# send_pair A B: A and B to the stopped program (a stop takes effect a moment after kill,
# and a signal sent before it would be handled alone), then it continues.
send_pair() {
  kill -STOP "$pid"
  poll stopped || fail "$1 and $2: the program did not stop"
  kill -"$1" "$pid"
  kill -"$2" "$pid"
  kill -CONT "$pid"
}
for pair in "INT TERM" "TERM HUP" "HUP INT"; do
  set -- $pair
  second=$(( number[$1] > number[$2] ? number[$1] : number[$2] ))
  start_session "sh -c 'echo \$\$ >\"\$pidfile\"; exec \"\$program\" --display=none /dev/zero'; status=\$?"
  poll handling
  send_pair "$1" "$2"
  finish "endless script, $1 and $2" $((128 + second))

  start_session "$(run_program --display=terminal --fps=70)"
  poll screen_has 'Press any key to begin.' || fail "$1 and $2 in the show: no start-up text"
  tmux -S "$socket" send-keys -t t x
  poll screen_lacks 'Press any key to begin.' || fail "$1 and $2 in the show: no show"
  sleep 0.3
  send_pair "$1" "$2"
  finish "$1 and $2 in the show" $((128 + second))
  screen_lacks 'low :' || fail "$1 and $2 in the show: a report was printed"
done

# Ctrl+Z and fg in the terminal display, from an interactive shell with job control: while
# stopped the normal screen and the cursor are back (the shell writes on them); after fg the
# whole picture is drawn again. The scene's picture is one colour that never changes, so
# only a full redraw brings it back on every row.
fresh_server
rm -f "$work"/before "$work"/after "$work"/status
tmux -S "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 \
  "env PS1='shell> ' bash --norc --noprofile -i"
poll screen_has 'shell>' || fail "stop: no shell"
# The program is the job itself, as when typed at the prompt (a script around it would be
# stopped, and reported by the shell, before the program has given the terminal back).
tmux -S "$socket" send-keys -t t "stty -g >$work/before" Enter
tmux -S "$socket" send-keys -t t "COLORTERM=truecolor '$program' --display=terminal --fps=70 '$script'" Enter
poll screen_has 'Press any key to begin.' || fail "stop: no start-up text"
tmux -S "$socket" send-keys -t t x
pane_modes() { tmux -S "$socket" display -p -t t '#{alternate_on} #{cursor_flag}'; }
modes_are() { [ "$(pane_modes)" = "$1" ]; }
poll modes_are "1 0" || fail "stop: the show did not take the alternate screen"
sleep 0.3
tmux -S "$socket" send-keys -t t C-z
poll screen_has 'Stopped' || fail "stop: the shell did not report the stopped show"
modes_are "0 1" || fail "stop: while stopped, alternate screen and cursor are '$(pane_modes)', expected '0 1'"
tmux -S "$socket" send-keys -t t 'fg' Enter
poll modes_are "1 0" || fail "stop: after fg, alternate screen and cursor are '$(pane_modes)'"
every_row_drawn() {
  tmux -S "$socket" capture-pane -p -e -t t | /usr/bin/python3 -c '
import sys
rows = sys.stdin.read().split("\n")[:25]
sys.exit(0 if len(rows) == 25 and all("48;2;0;0;162m" in row for row in rows) else 1)'
}
poll every_row_drawn || fail "stop: after fg, not every row of the picture was drawn again"
screen_lacks 'shell>' || fail "stop: after fg, the shell's text is still on the screen"
# Enter ends the show; left waiting, it gives the shell an empty line, which keeps $?.
tmux -S "$socket" send-keys -t t Enter
poll screen_has 'low :' || fail "stop: no report after fg and a key"
tmux -S "$socket" send-keys -t t "echo \$? >$work/status.tmp; stty -g >$work/after; mv $work/status.tmp $work/status" Enter
poll file_filled "$work/status" || fail "stop: the show did not end after fg and a key"
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "stop: exit status $(cat "$work/status" 2>/dev/null), expected 0"
cmp -s "$work/before" "$work/after" || fail "stop: terminal mode not restored"
modes_are "0 1" || fail "stop: at the end, alternate screen and cursor are '$(pane_modes)'"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo ok
