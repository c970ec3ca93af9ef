#!/usr/bin/env bash
# --watch with the terminal display in a real terminal (a private tmux server): an edited
# script brings its palette into the cells without leaving the show, a script that would
# stop keeps the last good scene, Space pauses (the terminal's title says so), the arrows
# step a frame on and back, s writes screenshots named by the frame, q ends the show with
# the report, and neither the speed keys, nor a pause, nor --start-frame change the report's
# rate.
# Usage: watch_terminal.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$1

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
  tmux -S "$socket" capture-pane -p -t t 2>/dev/null | head -n 12 || true
  echo "--- stderr:"
  cat "$work/err" 2>/dev/null
  exit 1
}
# Polls for up to $2 seconds until the pane (with its colour sequences) holds $1.
wait_for() {
  local tries=$(($2 * 10))
  while [ "$tries" -gt 0 ]; do
    tmux -S "$socket" capture-pane -p -e -t t | grep -qF -- "$1" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
wait_for_file() { for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }
title() { tmux -S "$socket" display-message -p -t t '#{pane_title}'; }

printf '  X  \n  X  \nXXXXX\n  X  \n  X  \n' >"$work/cross.txt"
"$program" --picture=1 "$work/cross.txt" >"$work/cross.block" || fail "--picture failed"
scene() {  # scene RR GG BB: palette entry 0 in that colour
  printf 'tsx 10\ntsy 10\nhy 067\niy 003\nm 1\nos 1\nol 1  100\n'
  cat "$work/cross.block"
  printf 'p000 000  %s %s %s %s %s %s\np003 255  00 63 00 63 00 63\n' "$1" "$1" "$2" "$2" "$3" "$3"
}
script="$work/watched.scene"
scene 00 00 40 >"$script"

# Standard error goes to a file, so that the notes do not land on the picture; 24-bit
# colours, so that the palette can be read from the cells.
tmux -S "$socket" new-session -d -s t -x 80 -y 25 \
  "COLORTERM=truecolor '$program' --watch --display=terminal --fps=70 --screenshot='$work/end.png' '$script' 2>'$work/err'; echo \"exit status \$?\"; exec sleep 120"
wait_for "Press any key to begin." 10 || fail "no start prompt"
tmux -S "$socket" send-keys -t t Space
wait_for $'48;2;0;0;162' 10 || fail "the first scene's palette is not in the cells"

scene 40 00 00 >"$script"
wait_for $'48;2;162;0;0' 10 || fail "the edited script's palette did not appear"
grep -q "reloaded $script" "$work/err" || fail "no reload note on standard error"

{ scene 00 40 00; printf 'od 0\n|.\n'; } >"$script"
for _ in $(seq 50); do
  grep -q 'the last good scene keeps running' "$work/err" && break
  sleep 0.1
done
# The refusal names the script as it was named, once, in the form of --check's errors.
refusal=$(grep 'the last good scene keeps running' "$work/err")
[[ $refusal =~ ^"smokedots: $script:"[0-9]+":2: error: object number 0 is outside 1..9 (the last good scene keeps running)"$ ]] ||
  fail "the refusal line: $refusal"
sleep 0.3
tmux -S "$socket" capture-pane -p -e -t t | grep -qF '48;2;0;162;0' &&
  fail "the broken script's palette was shown"
title | grep -q 'the last edit was refused' || fail "the title does not say refused: $(title)"

tmux -S "$socket" send-keys -t t Space
for _ in $(seq 50); do
  title | grep -q 'paused: Space resume' && break
  sleep 0.1
done
title | grep -q 'paused: Space resume' || fail "the title does not say paused: $(title)"
frame=$(title | sed -n 's/.* - frame \([0-9]*\).*/\1/p')
[ -n "$frame" ] || fail "no frame in the paused title: $(title)"
# A link that leads nowhere takes its name like any file: the screenshot is never written
# through it.
ln -s "$work/victim.png" "$work/end-$frame.png"
tmux -S "$socket" send-keys -t t s
wait_for_file "$work/end-$frame-2.png" || fail "s wrote no end-$frame-2.png beside the link"
tmux -S "$socket" send-keys -t t s
wait_for_file "$work/end-$frame-3.png" || fail "s wrote no second screenshot of frame $frame"
[ -L "$work/end-$frame.png" ] && [ ! -e "$work/victim.png" ] || fail "s wrote through a link"
cmp -s "$work/end-$frame-2.png" "$work/end-$frame-3.png" || fail "frames ran while paused"
tmux -S "$socket" send-keys -t t Right
sleep 0.3
tmux -S "$socket" send-keys -t t s
wait_for_file "$work/end-$((frame + 1)).png" || fail "s wrote no screenshot after the step"
cmp -s "$work/end-$frame-2.png" "$work/end-$((frame + 1)).png" && fail "the right arrow did not step"
tmux -S "$socket" send-keys -t t Left
sleep 0.3
tmux -S "$socket" send-keys -t t s
wait_for_file "$work/end-$frame-4.png" || fail "s wrote no screenshot after the step back"
cmp -s "$work/end-$frame-2.png" "$work/end-$frame-4.png" || fail "the left arrow did not step back"

tmux -S "$socket" send-keys -t t q
wait_for "exit status 0" 10 || fail "q did not end the show with status 0"
wait_for "Frames per second" 2 || fail "no report after q"
[ "$(tmux -S "$socket" display-message -p -t t '#{alternate_on}')" = 0 ] ||
  fail "the alternate screen was not left"
tmux -S "$socket" kill-server 2>/dev/null

scene 40 00 00 >"$work/paced.scene"
# A terminal taller than the picture needs shows the title on its top line as well.
tmux -S "$socket" new-session -d -s tall -x 80 -y 40 \
  "'$program' --watch --display=terminal --fps=70 '$work/paced.scene' 2>/dev/null; exec sleep 60"
top_line() { tmux -S "$socket" capture-pane -p -t tall | head -n 1; }
for _ in $(seq 100); do tmux -S "$socket" capture-pane -p -t tall | grep -qF 'Press any key' && break; sleep 0.05; done
tmux -S "$socket" send-keys -t tall Space
for _ in $(seq 100); do top_line | grep -qE 'frame [0-9]+, [0-9.]+ fps' && break; sleep 0.05; done
top_line | grep -qE '^smokedots - paced.scene - frame [0-9]+, [0-9.]+ fps' ||
  fail "no counter on the top line of a tall terminal: '$(top_line)'"
tmux -S "$socket" send-keys -t tall q
tmux -S "$socket" kill-server 2>/dev/null

# The report's rate is the show's own: , and . change the pace, not the report (140 frames
# at half speed take about 4 s and at twice the speed about 1 s); a pause (Space, 2 s,
# Space) is left out, and so are the unseen frames before --start-frame; every report
# reads about 70.
# paced_run NAME LOW HIGH FRAMES KEY...: the seconds a show of FRAMES (the --frames and
# --start-frame options) takes with the keys pressed as it starts ("wait": a second).
paced_run() {
  local name=$1 low=$2 high=$3 frames=$4
  shift 4
  rm -f "$work/status" "$work/paced.out"
  tmux -S "$socket" new-session -d -s p -x 80 -y 25 \
    "'$program' --watch --display=none --fps=70 $frames '$work/paced.scene' >'$work/paced.out' 2>/dev/null; echo \$? >'$work/status'"
  for _ in $(seq 100); do grep -qF 'Press any key' "$work/paced.out" 2>/dev/null && break; sleep 0.05; done
  local started=$SECONDS
  tmux -S "$socket" send-keys -t p Space
  for key in "$@"; do
    sleep 0.1  # the start key alone, so that the next key is not read with it
    if [ "$key" = wait ]; then sleep 1; else tmux -S "$socket" send-keys -t p "$key"; fi
  done
  for _ in $(seq 600); do [ -s "$work/status" ] && break; sleep 0.05; done
  local took=$((SECONDS - started))
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
    fail "$name: status '$(cat "$work/status" 2>/dev/null)' after $took s: $(cat "$work/paced.out")"
  [ "$took" -ge "$low" ] && [ "$took" -le "$high" ] || fail "$name: the show took $took s"
  local rate
  rate=$(grep -a -o '[0-9.]*high:' "$work/paced.out" | tr -d 'high:')
  # The ticks are 1/18.2 s: at twice the speed one tick more or less moves the rate by 2.
  awk -v r="$rate" 'BEGIN { exit !(r >= 63 && r <= 76) }' || fail "$name: the report reads $rate"
  tmux -S "$socket" kill-server 2>/dev/null
}
paced_run "half speed" 3 6 --frames=140 ,
paced_run "double speed" 0 2 --frames=140 .
paced_run "a pause of 2 s" 3 7 --frames=140 Space wait wait Space
paced_run "300000 unseen frames" 2 30 "--start-frame=300000 --frames=300140"

# Far into a scene a step back takes as long as the run there (the scene runs again from
# its start), so the keys are read meanwhile: three Lefts take one such run to three
# frames back, not three runs; q during a step back ends the show at once. A single step
# back is timed first, as the measure. (A tenth as far in sanitizer builds, ten times slower.)
far=1000000
ldd "$program" 2>/dev/null | grep -q libasan && far=100000
tmux -S "$socket" new-session -d -s far -x 80 -y 25 \
  "'$program' --watch --display=terminal --fps=70 --start-frame=$far '$work/paced.scene' 2>/dev/null; echo \"exit status \$?\"; exec sleep 60"
far_frame() { tmux -S "$socket" display-message -p -t far '#{pane_title}' | sed -n 's/.* - frame \([0-9]*\).*/\1/p'; }
for _ in $(seq 100); do tmux -S "$socket" capture-pane -p -t far | grep -qF 'Press any key' && break; sleep 0.05; done
tmux -S "$socket" send-keys -t far Space
for _ in $(seq 2400); do [ "$(far_frame)" -ge $far ] 2>/dev/null && break; sleep 0.05; done
[ "$(far_frame)" -ge $far ] 2>/dev/null || fail "the show did not reach its start frame"
tmux -S "$socket" send-keys -t far Space
for _ in $(seq 100); do tmux -S "$socket" display-message -p -t far '#{pane_title}' | grep -q paused && break; sleep 0.05; done
frame=$(far_frame)
# step_back KEYS... EXPECTED_FRAME: sends the keys; $took_ms is how long until the title
# shows that frame.
step_back() {
  local started expected=${*: -1}
  started=$(date +%s%N)
  tmux -S "$socket" send-keys -t far "${@:1:$#-1}"
  for _ in $(seq 2400); do [ "$(far_frame)" = "$expected" ] && break; sleep 0.02; done
  [ "$(far_frame)" = "$expected" ] || fail "$* from frame $frame gave frame $(far_frame)"
  took_ms=$((($(date +%s%N) - started) / 1000000))
}
step_back Left $((frame - 1))
step_ms=$took_ms
step_back Left Left Left $((frame - 4))
[ "$took_ms" -lt $((step_ms * 2)) ] ||
  fail "three Lefts took $took_ms ms, one step back $step_ms ms: they were queued"
started=$(date +%s%N)
tmux -S "$socket" send-keys -t far Left q
for _ in $(seq 2400); do
  tmux -S "$socket" capture-pane -p -t far | grep -q 'exit status' && break
  sleep 0.02
done
took_ms=$((($(date +%s%N) - started) / 1000000))
tmux -S "$socket" capture-pane -p -t far | grep -q 'exit status 0' || fail "q in a step back: no status 0"
[ "$took_ms" -lt $((step_ms / 2)) ] ||
  fail "q during a step back took $took_ms ms to end the show (a step back: $step_ms ms)"
echo "ok (a step back from frame $frame: $step_ms ms)"
