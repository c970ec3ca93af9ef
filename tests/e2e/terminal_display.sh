#!/usr/bin/env bash
# The show in a real terminal (a private tmux server, 80 x 25): the start prompt, then
# half-block cells in 24-bit colour on the alternate screen with the cursor hidden, the
# picture centred at 4:3 and refitted when the terminal grows, and after the closing key
# the report on the normal screen with the cursor back.
# Usage: terminal_display.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
scene=$source_dir/tests/e2e/display_fixture.scene

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket=$work/tmux.sock
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -S "$socket" capture-pane -p -t t 2>/dev/null || true
  exit 1
}

# Polls (every 0.1 s, for up to $2 seconds) until the pane's text holds $1; with
# ESCAPES=1 the text includes the colour sequences.
wait_for() {
  local text=$1 seconds=$2 flags=(-p)
  [ "${ESCAPES:-0}" = 1 ] && flags+=(-e)
  local tries=$((seconds * 10))
  while [ "$tries" -gt 0 ]; do
    if tmux -S "$socket" capture-pane "${flags[@]}" -t t | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

pane_flag() { tmux -S "$socket" display-message -p -t t "#{$1}"; }

# The pane stays open after the program ends, so the screen it leaves can be read.
tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
  "'$program' --display=terminal --fps=70 '$scene'; echo \"exit status \$?\"; exec sleep 120"
tmux -S "$socket" set-option -g window-size manual >/dev/null

wait_for "Press any key to begin." 10 || fail "no start prompt"
tmux -S "$socket" send-keys -t t Space

half_block=$'\xe2\x96\x80'
ESCAPES=1 wait_for "$half_block" 10 || fail "no half-block cells appeared"
ESCAPES=1 wait_for $'\e[38;2;' 5 || fail "no 24-bit foreground colours"
tmux -S "$socket" capture-pane -p -e -t t | grep -qF $'48;2;' || fail "no 24-bit backgrounds"
[ "$(pane_flag alternate_on)" = 1 ] || fail "the show is not on the alternate screen"
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the cursor is visible during the show"

# 80 x 25 holds a picture of 66 x 25 cells from column 7 (counted from 0): no cell of it
# lies in the black margins.
check_columns() {
  local first=$1 end=$2 need_beyond=$3
  tmux -S "$socket" capture-pane -p -t t | /usr/bin/python3 -c '
import sys
first, end, beyond = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
columns = [i for line in sys.stdin.read().split("\n") for i, ch in enumerate(line) if ch == "\u2580"]
if not columns: sys.exit("no half blocks")
if min(columns) < first or max(columns) >= end:
    sys.exit("half blocks in columns %d..%d, the picture is %d..%d" % (min(columns), max(columns), first, end - 1))
if max(columns) < beyond: sys.exit("nothing drawn at or beyond column %d" % beyond)
' "$first" "$end" "$need_beyond"
}
check_columns 7 73 0 || fail "picture not centred in 80 x 25"

# Polls until check_columns passes with the given arguments.
wait_for_columns() {
  for _ in $(seq 50); do
    if check_columns "$@" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  check_columns "$@" || true
  return 1
}

# A larger terminal, 120 x 40: the picture is refitted to 106 x 40 cells from column 7.
tmux -S "$socket" resize-window -t t -x 120 -y 40
wait_for_columns 7 113 80 || fail "picture not refitted to 120 x 40"
# And back. (tmux 3.3 loses the normal screen of a pane that leaves the alternate screen
# at another size than it entered it, so the show ends at the size it began with.)
tmux -S "$socket" resize-window -t t -x 80 -y 25
wait_for_columns 7 73 0 || fail "picture not refitted to 80 x 25"

tmux -S "$socket" send-keys -t t Space
wait_for "exit status" 10 || fail "the program did not end after the closing key"
wait_for "Frames per second" 1 || fail "no report after the show"
wait_for "exit status 0" 1 || fail "the program did not end with status 0"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen was not left"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor was not shown again"
if tmux -S "$socket" capture-pane -p -t t | grep -qF "$half_block"; then
  fail "half-block cells left on the normal screen"
fi
echo "terminal display: ok"
