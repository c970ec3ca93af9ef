#!/usr/bin/env bash
# Measures the paced show: how closely the frame rate holds --fps, and how much processor
# time the program uses, in the window (under a private Xvfb, SDL's x11 driver) and
# without display.
#
#   tools/paced-show.sh [--scene FILE] [--fps N] [--frames N] [--cpu N]
#                       [--screen WxH] [--window-args "ARGS"] [--window-only]
#
# Each display runs the show twice, for a short lead-in of --fps frames and for the
# lead-in plus --frames frames (default 700: ten seconds at 70 frames a second), and
# reports the difference of the two, so that starting up (reading the scene, opening the
# window) counts in neither figure:
#   frames/s   = frames / (wall time of the long run - wall time of the short run)
#   % of a core = (user + system time of the long run - that of the short run) / that time
# The X server's own processor time over the same frames is printed beside the window's
# figures: under Xvfb, drawing the window's picture is done by the X server in software.
# --cpu N pins the show (and the X server) to processor N. --screen sets the size of the
# X server's screen (default 1280x1024), --window-args adds options to the window's runs
# (as in "--fullscreen" or "--scale=8"), --window-only leaves out the headless runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scene=examples/galaxy.scene
fps=70
frames=700
pin=()
screen=1280x1024
window_args=()
headless=1
while [ $# -gt 0 ]; do
  case "$1" in
    --scene) scene="$2"; shift 2 ;;
    --fps) fps="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --cpu) pin=(taskset -c "$2"); shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --window-args) read -r -a window_args <<<"$2"; shift 2 ;;
    --window-only) headless=0; shift ;;
    *) echo "paced-show.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v Xvfb >/dev/null || { echo "paced-show.sh: Xvfb is not installed" >&2; exit 1; }

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target smokedots >/dev/null
program=$PWD/build/smokedots

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# User plus system time of a process, in clock ticks (fields 14 and 15 of its stat line;
# the command name in field 2 holds no spaces here).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run DISPLAY_KIND FRAMES: prints "wall_ns cpu_ticks xserver_ticks" of one show.
run() {
  local kind=$1 count=$2 xserver_before=0 xserver_after=0 start end ticks pid
  local extra=()
  [ "$kind" = window ] && extra=("${window_args[@]}")
  [ -n "$xvfb_pid" ] && xserver_before=$(cpu_ticks "$xvfb_pid")
  start=$(now_ns)
  # The show runs as a child of a small shell that reads its times once it has ended:
  # children's times are counted in the parent's stat after the wait.
  "${pin[@]}" bash -c '"$@" </dev/null >/dev/null 2>"'"$work"'/err" & wait $!; s=$?
    awk "{print \$16 + \$17}" /proc/$$/stat; exit $s' run "$program" --display="$kind" \
    --fps="$fps" --frames="$count" "${extra[@]}" "$scene" >"$work/ticks" ||
    { echo "paced-show.sh: the show failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(now_ns)
  ticks=$(cat "$work/ticks")
  [ -n "$xvfb_pid" ] && xserver_after=$(cpu_ticks "$xvfb_pid")
  echo "$((end - start)) $ticks $((xserver_after - xserver_before))"
}

measure() {
  local kind=$1 label=$2 short long
  short=$(run "$kind" "$fps")
  long=$(run "$kind" "$((fps + frames))")
  read -r short_ns short_ticks short_x <<<"$short"
  read -r long_ns long_ticks long_x <<<"$long"
  awk -v f="$frames" -v fps="$fps" -v ns="$((long_ns - short_ns))" \
      -v t="$((long_ticks - short_ticks))" -v x="$((long_x - short_x))" -v hz="$ticks_per_second" \
      -v label="$label" -v window="$([ "$kind" = window ] && echo 1 || echo 0)" 'BEGIN {
    seconds = ns / 1e9
    rate = f / seconds
    printf "%-10s %5d frames in %7.3f s: %8.3f frames/s (%+.2f %% of %d), %5.2f %% of one core",
           label, f, seconds, rate, 100 * (rate - fps) / fps, fps, 100 * t / hz / seconds
    if (window) printf "; X server %5.2f %%", 100 * x / hz / seconds
    printf "\n"
  }'
}

echo "$("$program" --version | head -n1), scene $scene, --fps=$fps, $frames frames"
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) CPUs"
[ "$headless" = 1 ] && measure none "headless"

"${pin[@]}" Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
echo "window: screen $screen, options: ${window_args[*]:-none}"
measure window "window"
