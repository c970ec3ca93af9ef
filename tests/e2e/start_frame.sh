#!/usr/bin/env bash
# --start-frame and --screenshot-at: the screenshots of listed frames, before and after the
# start frame, are byte for byte the closing screenshots of plain runs of that many frames;
# the frames before the start frame are not shown (the recording holds only the rest).
# Usage: start_frame.sh PROGRAM SOURCE_DIR
set -u
program=$1
source_dir=$2
scene=$source_dir/examples/galaxy.scene

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for frames in 1 7 300 451; do
  "$program" --display=none --fps=0 --frames=$frames --screenshot="$work/plain-$frames.png" \
    "$scene" </dev/null >/dev/null 2>&1 || fail "plain run of $frames frames failed"
done
"$program" --display=none --fps=0 --frames=451 --start-frame=300 \
  --screenshot="$work/listed.png" --screenshot-at=451,7,300,1,7 "$scene" </dev/null \
  >"$work/out" 2>"$work/err" || fail "the run with --start-frame failed"
[ -s "$work/err" ] && fail "text on standard error: $(cat "$work/err")"
for frames in 1 7 300 451; do
  cmp -s "$work/listed-$frames.png" "$work/plain-$frames.png" ||
    fail "the screenshot of frame $frames differs from a plain run's"
done
cmp -s "$work/listed.png" "$work/plain-451.png" || fail "the closing screenshot differs"
[ "$(ls "$work" | grep -c '^listed')" -eq 5 ] || fail "files: $(ls "$work" | grep '^listed')"

# Frames 1..40 are run unseen: the recording at 50 frames a second holds frames 41..50,
# 10 frames of 2/100 s (or fewer frames for the same time where frames repeat).
"$program" --display=none --fps=50 --frames=50 --start-frame=40 --record="$work/rest.gif" \
  "$scene" </dev/null >/dev/null 2>&1 || fail "the recorded run failed"
if command -v identify >/dev/null; then
  total=$(identify -format '%T\n' "$work/rest.gif" | awk '{s += $1} END {print s}')
  [ "$total" -eq 20 ] || fail "the recording lasts $total/100 s, expected 20/100 s (10 frames)"
fi

# A listed frame the show never reaches: one line on standard error, status 1 as for a
# screenshot that could not be written.
"$program" --display=none --fps=0 --frames=10 --screenshot="$work/short.png" \
  --screenshot-at=5,20,30 "$scene" </dev/null >/dev/null 2>"$work/short.err"
[ $? -eq 1 ] || fail "a listed frame beyond the end: status is not 1"
grep -qx 'smokedots: the show ended after 10 frames: no screenshot of frame 20 and the later ones' \
  "$work/short.err" || fail "unreached frames: $(cat "$work/short.err")"
[ -s "$work/short-5.png" ] && [ ! -e "$work/short-20.png" ] || fail "unreached frames: files"

# The report's rate is that of the frames shown: 1,000 unseen frames and 700 paced at 70 a
# second read about 70 (1,700 over the 10 s of the shown ones would read 170). The tick
# counter's 1/18.2 s over 10 s, and a machine under load, make the band.
"$program" --display=none --start-frame=1000 --frames=1700 "$scene" </dev/null \
  >"$work/paced.out" 2>"$work/paced.err" || fail "the paced run with --start-frame failed"
rate=$(grep -ao 'Frames per second-*[0-9.]*' "$work/paced.out" | sed 's/.*-//')
awk -v r="${rate:-0}" 'BEGIN { exit !(r >= 60 && r <= 72) }' ||
  fail "--start-frame=1000 --frames=1700 at 70 fps reports $rate frames a second"

# Ended by a signal during the unseen frames, plainly or under --watch: no frame was shown,
# so the rate reads 0 (counting the unseen ones would read hundreds of thousands).
for mode in plain --watch; do
  [ $mode = plain ] && mode=
  # shellcheck disable=SC2086
  "$program" --display=none $mode --start-frame=1000000000000 "$scene" </dev/null \
    >"$work/unseen.out" 2>/dev/null &
  unseen_pid=$!
  for _ in $(seq 100); do grep -qF 'Press any key' "$work/unseen.out" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  kill -TERM "$unseen_pid"
  wait "$unseen_pid"
  [ $? -eq 143 ] || fail "SIGTERM during the unseen frames ${mode:-of a plain run}: status is not 143"
  rate=$(grep -ao 'Frames per second-*[0-9.]*' "$work/unseen.out" | sed 's/.*-//')
  [ "$rate" = 0.000000 ] ||
    fail "SIGTERM during the unseen frames ${mode:-of a plain run} reports $rate frames a second"
done

# --screenshot-at needs the name that --screenshot gives; bad frame lists are refused.
for bad in "--screenshot-at=5" "--screenshot=a.png --screenshot-at=0" \
           "--screenshot=a.png --screenshot-at=5," "--screenshot=a.png --screenshot-at=x" \
           "--start-frame=-1" "--start-frame="; do
  # shellcheck disable=SC2086
  "$program" $bad "$scene" </dev/null >/dev/null 2>"$work/bad.err"
  [ $? -eq 2 ] || fail "'$bad' was not refused with status 2"
done

[ "$failures" -eq 0 ] && echo "ok"
[ "$failures" -eq 0 ]
