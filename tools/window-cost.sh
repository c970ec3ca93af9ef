#!/usr/bin/env bash
# The window's processor cost under a private X server without a graphics processor
# (Xvfb): builds the benchmarks, runs bench/window_cost_bench with repetitions and prints
# the median share of a core of the show at 960 x 720, of the floor program (a window that
# only pushes a ready image of that size 70 times a second) and of the window waiting at
# the start prompt, and the show's ratio to the floor.
#   tools/window-cost.sh [--repetitions N]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=5
[ "${1:-}" = --repetitions ] && repetitions=$2

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSMOKEDOTS_BENCH=ON >/dev/null
cmake --build build -j"${SMOKEDOTS_JOBS:-4}" --target window_cost_bench >/dev/null

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

build/bench/window_cost_bench --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/results.json" --benchmark_out_format=json >/dev/null
/usr/bin/python3 - "$work/results.json" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
shares = {}
for run in runs:
    if run.get("run_type") == "iteration":
        shares.setdefault(run["run_name"].split("/")[1], []).append(run["core_percent"])
median = {name: statistics.median(values) for name, values in shares.items()}
for name, value in median.items():
    low, high = min(shares[name]), max(shares[name])
    print(f"{name:22} {value:6.2f} % of a core (median of {len(shares[name])}, {low:.2f} to {high:.2f})")
print(f"show / floor           {median['show_960x720'] / median['floor_960x720']:6.2f}")
PY
