#!/usr/bin/env bash
# The show as a screensaver hack for a long time: drawn into another program's window
# (xlogo under a private Xvfb, the way a screensaver daemon hands its window over), with
# the resident size and the processor time of each interval sampled, so that a leak or a
# creeping cost shows as a trend. Prints one row a sample and ends the show with SIGTERM,
# which must give status 0.
# Usage: tools/screensaver-soak.sh [PROGRAM [SECONDS [INTERVAL]]]
#   defaults: build/smokedots, 3600, 60
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/smokedots}
seconds=${2:-3600}
interval=${3:-60}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
for tool in Xvfb xlogo xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
logo_pid=
show_pid=
cleanup() {
  for pid in $show_pid $logo_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
xlogo -geometry 1024x768+0+0 &
logo_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "xlogo's window did not appear" >&2; exit 1; }

SDL_VIDEODRIVER=x11 XSCREENSAVER_WINDOW=$window "$program" examples/galaxy.scene \
  </dev/null >"$work/out" 2>"$work/err" &
show_pid=$!
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$show_pid/stat"; }
resident_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$show_pid/status"; }

printf '%8s %12s %10s\n' seconds resident_kB cpu_%
elapsed=0
last=$(cpu_ticks)
while [ "$elapsed" -lt "$seconds" ]; do
  sleep "$interval"
  elapsed=$((elapsed + interval))
  kill -0 "$show_pid" 2>/dev/null || { echo "the show ended early: $(cat "$work/err")" >&2; exit 1; }
  now=$(cpu_ticks)
  awk -v s="$elapsed" -v r="$(resident_kib)" -v d=$((now - last)) -v t="$ticks" -v i="$interval" \
    'BEGIN { printf "%8d %12d %10.2f\n", s, r, 100 * d / (t * i) }'
  last=$now
done
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$show_pid/status")
kill -TERM "$show_pid"
status=0
wait "$show_pid" || status=$?
show_pid=
echo "peak resident size: $peak kB; status after SIGTERM: $status; standard output: $(wc -c <"$work/out") bytes"
[ "$status" -eq 0 ] && [ ! -s "$work/out" ]
