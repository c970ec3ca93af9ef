#!/usr/bin/env bash
# The show in a real terminal (a private tmux server, 80 x 25): the start prompt, then
# half-block cells in 24-bit colour on the alternate screen with the cursor hidden, the
# picture centred at 4:3 and refitted when the terminal grows, and after the closing key
# the report on the normal screen with the cursor back; the 256-colour and 16-colour cells
# without COLORTERM; and the show's pace and frames kept through a link of 1 MB/s.
# Usage: terminal_display.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
scene=$source_dir/tests/e2e/display_fixture.scene

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
socket=$work/tmux.sock
cleanup() {
  for server in "$work"/*.sock; do tmux -S "$server" kill-server 2>/dev/null || true; done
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
  "COLORTERM=truecolor '$program' --display=terminal --fps=70 '$scene'; echo \"exit status \$?\"; exec sleep 120"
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

# Without COLORTERM saying truecolor the cells use the 256-colour palette (the cube and the
# greys, 16..255), and on a TERM without colours the 16 plain ones; never 24-bit colours.
# colour_codes MODE: checks every colour of the pane's cells for that mode.
colour_codes() {
  tmux -S "$socket" capture-pane -p -e -t t | /usr/bin/python3 -c '
import re, sys
mode = sys.argv[1]
text = sys.stdin.read()
if "\u2580" not in text: sys.exit("no half blocks")
if "38;2;" in text or "48;2;" in text: sys.exit("24-bit colours in a %s terminal" % mode)
codes = [int(c) for sgr in re.findall(r"\x1b\[([0-9;]*)m", text) for c in sgr.split(";") if c]
if mode == "256":
    found = re.findall(r"[34]8;5;(\d+)", text)
    if not found: sys.exit("no 256-colour cells")
    bad = [n for n in found if not 16 <= int(n) <= 255]
    if bad: sys.exit("palette indices outside the cube and greys: %s" % bad[:5])
else:
    if "38;5;" in text or "48;5;" in text: sys.exit("256-colour cells in a 16-colour terminal")
    if not any(30 <= c <= 37 or 40 <= c <= 47 or 90 <= c <= 97 or 100 <= c <= 107 for c in codes):
        sys.exit("no plain colours")
' "$1"
}
for case in "256 TERM=xterm-256color" "16 TERM=vt100"; do
  mode=${case%% *}
  tmux -S "$socket" kill-server 2>/dev/null || true
  socket=$work/tmux-$mode.sock  # a fresh server: the old one may still be going away
  tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
    "env -u COLORTERM ${case#* } '$program' --display=terminal --fps=70 '$scene'; echo \"exit status \$?\"; exec sleep 120"
  wait_for "Press any key to begin." 10 || fail "$mode colours: no start prompt"
  tmux -S "$socket" send-keys -t t Space
  ESCAPES=1 wait_for "$half_block" 10 || fail "$mode colours: no half-block cells"
  sleep 0.5
  colour_codes "$mode" || fail "$mode colours: wrong colour codes"
  tmux -S "$socket" send-keys -t t Space
  wait_for "exit status 0" 10 || fail "$mode colours: the program did not end with status 0"
done

# Through a slow link (1 MB/s, a tenth of what a full-colour frame stream of 200 x 60 needs)
# the show keeps its pace: the report's rate stays near 70, and the frames are the show's
# own (the last one is the picture the same frames give without a display).
tmux -S "$socket" kill-server 2>/dev/null || true
socket=$work/tmux-slow.sock
tmux -S "$socket" new-session -d -s t -x 200 -y 60 \
  "COLORTERM=truecolor /usr/bin/python3 '$source_dir/tests/e2e/slow_link.py' 1000000 '$program' --display=terminal --fps=70 --frames=350 --screenshot='$work/slow.png' '$scene'; echo \"exit status \$?\"; exec sleep 120"
wait_for "Press any key to begin." 10 || fail "slow link: no start prompt"
tmux -S "$socket" send-keys -t t Space
wait_for "exit status" 30 || fail "slow link: the show did not end"
wait_for "exit status 0" 1 || fail "slow link: the program did not end with status 0"
rate=$(tmux -S "$socket" capture-pane -p -t t | sed -n 's/^ *\([0-9.]*\)high:.*/\1/p')
/usr/bin/python3 -c 'import sys; r = float(sys.argv[1]); sys.exit(0 if 63 <= r <= 77 else 1)' "${rate:-0}" ||
  fail "slow link: the report's rate is '$rate', expected near 70"
"$program" --display=none --fps=0 --frames=350 --screenshot="$work/none.png" "$scene" </dev/null >/dev/null
cmp -s "$work/slow.png" "$work/none.png" || fail "slow link: the last frame differs from the show's"
# Without a display the show falls back to the terminal, and the line that says why stays
# on the screen after the report, on a line of its own (inside the alternate screen it
# would be covered at once).
tmux -S "$socket" kill-server 2>/dev/null || true
socket=$work/tmux-fallback.sock
tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '$program' --fps=70 --frames=70 '$scene'; echo \"exit status \$?\"; exec sleep 120"
wait_for "Press any key to begin." 10 || fail "fallback: no start prompt"
tmux -S "$socket" send-keys -t t Space
wait_for "exit status" 20 || fail "fallback: the show did not end"
tmux -S "$socket" capture-pane -p -t t | grep -q "^low :" || fail "fallback: no report"
tmux -S "$socket" capture-pane -p -J -t t |
  grep -q "^smokedots: no window can be opened (.*); showing it in the terminal instead$" ||
  fail "fallback: the note on the window is not on the screen after the report"
echo "terminal display: ok"
