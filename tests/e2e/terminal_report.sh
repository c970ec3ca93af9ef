#!/usr/bin/env bash
# The show in a real terminal (tmux, 80 x 25): the start-up text, a key to start, a key to
# end, then the report at its place on the cleared screen, the terminal back in its normal
# mode, and the key that ended the show still waiting for whoever reads the terminal next.
# Usage: terminal_report.sh PROGRAM SOURCE_DIR. Exit 77 when tmux is missing.
set -u
program=$1
command -v tmux >/dev/null 2>&1 || { echo "skip: tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket="$work/tmux.sock"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -S "$socket" capture-pane -p -t t 2>/dev/null | cat -A
  exit 1
}

script="$work/scene.txt"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"

# After the show: the line still waiting (the end key and what follows it), the status,
# and the terminal's mode.
cat >"$work/session.sh" <<SH
"$program" --display=none --fps=70 "$script"
status=\$?
read -r left
echo "STATUS=\$status LEFT=\$left"
stty -a
sleep 60
SH
tmux -S "$socket" -f /dev/null new-session -d -s t -x 80 -y 25 "sh $work/session.sh" ||
  fail "tmux did not start"

# wait_for TEXT: polls the screen for up to 10 s.
wait_for() {
  for _ in $(seq 200); do
    tmux -S "$socket" capture-pane -p -t t | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}

wait_for 'Press any key to begin.' || fail "no start-up text"
# An arrow key sends several bytes; all of them belong to the start key, so none is left
# to end the show at once (which would report no frames).
tmux -S "$socket" send-keys -t t Up
# The mode switch clears the screen when the show starts.
for _ in $(seq 200); do
  tmux -S "$socket" capture-pane -p -t t | grep -qF 'Press any key' || break
  sleep 0.05
done
sleep 0.5  # let frames run
tmux -S "$socket" send-keys -t t q
wait_for 'low :' || fail "no report"
sleep 0.2

tmux -S "$socket" capture-pane -p -t t >"$work/report"
/usr/bin/python3 - "$work/report" <<'PY' || fail "report layout"
import re, sys
rows = open(sys.argv[1]).read().split('\n')
rows += [''] * (25 - len(rows))
problems = []
def row(n): return rows[n - 1]  # rows counted from 1
for n in range(1, 5):
    if row(n).strip(): problems.append(f"row {n} is not empty: {row(n)!r}")
if row(5)[:39].strip() or row(5)[39:] .rstrip() != 'Frames per second':
    problems.append(f"row 5: {row(5)!r}")
if row(6)[:39].strip() or row(6)[39:].rstrip() != '-' * 17:
    problems.append(f"row 6: {row(6)!r}")
if row(7)[:39].strip() or not re.fullmatch(r'\d+\.\d{6}high:-?\d+', row(7)[39:].rstrip()):
    problems.append(f"row 7: {row(7)!r}")
elif float(row(7)[39:].split('high')[0]) <= 0:
    problems.append(f"no frames ran after the start key: {row(7)!r}")
if row(8).strip(): problems.append(f"row 8 is not empty: {row(8)!r}")
if not re.match(r'low :-?\d+', row(9)): problems.append(f"row 9: {row(9)!r}")
for problem in problems: print(problem)
sys.exit(1 if problems else 0)
PY

# Enter completes the line that waits in the terminal: it begins with the end key.
tmux -S "$socket" send-keys -t t Enter
wait_for 'STATUS=' || fail "the session did not go on after the show"
wait_for 'speed' || fail "stty printed nothing"
screen=$(tmux -S "$socket" capture-pane -p -t t -S -50)
grep -q 'STATUS=0 LEFT=q' <<<"$screen" || fail "status or waiting key: $(grep STATUS <<<"$screen")"
grep -Eq '(^| )icanon( |$)' <<<"$screen" || fail "the terminal is not back in canonical mode"
grep -Eq '(^| )echo( |$)' <<<"$screen" || fail "the terminal does not echo again"
echo ok
