#!/usr/bin/env bash
# --watch and what stands at the script's path: a FIFO put in place of the script is
# refused in one line without ever being opened for a wait, and the show and its keys go
# on (a real terminal, tmux); a path that can no longer be looked up says why (a loop of
# symbolic links, a folder turned into a file, a folder without permission); a script that
# is not a regular file (a pipe, a FIFO) is read once, checked and shown from the same
# bytes, and not watched; and a large edit is read beside the show, which keeps its pace.
# Usage: watch_files.sh PROGRAM SOURCE_DIR. Exit 77 when tmux is missing.
set -u
program=$1
command -v tmux >/dev/null 2>&1 || { echo "skip: tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket=$work/tmux.sock
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  tmux -S "$socket" kill-server 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# shellcheck source=lib/poll.sh
. "$(dirname "$0")/lib/poll.sh"
has() { grep -qF -- "$2" "$1" 2>/dev/null; }
scene='ir 005\nm 1\np255 255  63 63 63 63 63 63\n'

# A FIFO in place of the script: one line, the show goes on, q still ends it.
mkdir "$work/fifo"
printf "$scene" >"$work/fifo/w.scene"
tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
  "cd '$work/fifo' && '$program' --watch --display=none --fps=70 w.scene 2>err; echo \"exit status \$?\" >status; exec sleep 60"
prompt() { tmux -S "$socket" capture-pane -p -t t | grep -qF 'Press any key to begin.'; }
poll prompt || fail "no start prompt"
tmux -S "$socket" send-keys -t t Space
sleep 0.3
rm "$work/fifo/w.scene" && mkfifo "$work/fifo/w.scene"
expected="smokedots: 'w.scene' is no longer a regular file; the last good scene goes on"
poll has "$work/fifo/err" "$expected" || fail "no refusal of the FIFO: $(cat "$work/fifo/err")"
sleep 0.5
tmux -S "$socket" send-keys -t t q
poll has "$work/fifo/status" "exit status 0" || fail "q did not end the show after the FIFO"
[ "$(grep -c 'regular file' "$work/fifo/err")" -eq 1 ] || fail "the refusal was not said once"
tmux -S "$socket" kill-server 2>/dev/null

# Paths that cannot be looked up any more: the reason, not "No such file or directory".
# run_gone NAME SETUP REASON: watches NAME/d/w.scene, runs SETUP in NAME, expects REASON.
run_gone() {
  local case=$work/$1
  mkdir -p "$case/d"
  printf "$scene" >"$case/d/w.scene"
  (cd "$case" && exec "$program" --watch --display=none --fps=70 --frames=140 d/w.scene \
     </dev/null >out 2>err) &
  show_pid=$!
  sleep 0.5
  (cd "$case" && eval "$2")
  wait "$show_pid"
  local status=$?
  show_pid=
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  has "$case/err" "cannot open script 'd/w.scene': $3; the last good scene goes on" ||
    fail "$1: $(cat "$case/err")"
  chmod -R u+rwx "$case" 2>/dev/null
}
run_gone loop 'rm d/w.scene && ln -s w.scene d/w.scene' 'Too many levels of symbolic links'
run_gone file 'mv d e && touch d' 'Not a directory'
run_gone missing 'rm d/w.scene' 'No such file or directory'
# Root reads any folder: the case needs another user.
if [ "$(id -u)" -ne 0 ]; then
  run_gone closed 'chmod 000 d' 'Permission denied'
fi

# A script that is not a regular file: read once; the show is that scene, not an empty one.
printf "$scene" | "$program" --watch --display=none --fps=0 --frames=3 /dev/stdin \
  >"$work/pipe.out" 2>"$work/pipe.err"
status=$?
[ "$status" -eq 0 ] || fail "piped script: exit status $status"
has "$work/pipe.out" "Roll  increment :5" || fail "piped script: the scene was not read"
has "$work/pipe.err" "'/dev/stdin' is not a regular file: it was read once and will not be watched" ||
  fail "piped script: no line that it is not watched: $(cat "$work/pipe.err")"
has "$work/pipe.err" "no os line" || fail "piped script: the checker did not see the same bytes"
mkfifo "$work/first.fifo"
# The writer gives up after a while, so that a program that never opens the FIFO cannot
# leave this test waiting for it.
timeout 20 bash -c 'printf "$1" >"$2"' _ "$scene" "$work/first.fifo" &
timeout 20 "$program" --watch --display=none --fps=0 --frames=3 "$work/first.fifo" \
  >"$work/first.out" 2>"$work/first.err"
status=$?
[ "$status" -eq 0 ] || fail "FIFO script: exit status $status"
has "$work/first.out" "Roll  increment :5" || fail "FIFO script: the scene was not read"

# A large edit (7 MB) is read and checked beside a paced show: 700 frames at 70 per second
# still take about 10 s, and the report's rate stays near 70 (a show held up while the
# edit is read, 1.6 s here, reports about 60).
mkdir "$work/large"
printf "$scene" >"$work/large/w.scene"
{ printf 'm 1\n'; yes 'ir 005' | head -n 1000000; } >"$work/large/big"
(cd "$work/large" && exec "$program" --watch --display=none --fps=70 --frames=700 w.scene \
   </dev/null >out 2>err) &
show_pid=$!
sleep 0.5
mv "$work/large/big" "$work/large/w.scene"
wait "$show_pid"
status=$?
show_pid=
[ "$status" -eq 0 ] || fail "large edit: exit status $status"
has "$work/large/err" "reloaded w.scene" || fail "large edit: not reloaded: $(cat "$work/large/err")"
rate=$(grep -a -o '[0-9.]*high:' "$work/large/out" | tr -d 'high:')
awk -v r="$rate" 'BEGIN { exit !(r >= 65 && r <= 72) }' ||
  fail "large edit: the report's rate is $rate, not about 70"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
