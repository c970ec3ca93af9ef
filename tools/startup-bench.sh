#!/usr/bin/env bash
# Measures how long the program takes to start, as a whole process, and prints the medians
# against a static program that links nothing, spawned the same way in the same run
# (bench/startup_bench.cpp), and the shared libraries a headless show and a window load.
#
#   tools/startup-bench.sh [--repetitions N] [--cpu N]
#
# The JSON of the run is kept in build/bench/startup.json.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=15
pin=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions="$2"; shift 2 ;;
    --cpu) pin=(taskset -c "$2"); shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSMOKEDOTS_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target startup_bench smokedots >/dev/null

json=build/bench/startup.json
"${pin[@]}" ./build/bench/startup_bench 2>/dev/null \
  --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

/usr/bin/python3 - "$json" <<'PYTHON'
import json, sys
report = json.load(open(sys.argv[1]))
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
medians = {run["run_name"].removesuffix("/real_time"): run["real_time"] * scale[run["time_unit"]]
           for run in report["benchmarks"] if run.get("aggregate_name") == "median"}
floor = medians["startup/empty_program"]
labels = [
    ("startup/empty_program", "static program that links nothing (the floor)"),
    ("startup/version", "smokedots --version (loading the program alone)"),
    ("startup/headless_show", "headless show to its end, no frame (--display=none --frames=0)"),
    ("startup/headless_bundled_scene", "the same with the bundled scene by name (galaxy)"),
    ("startup/headless_show_10_frames", "headless show of 10 frames"),
]
print("| whole process | median (ms) | minus the floor (ms) |")
print("| --- | ---: | ---: |")
for name, label in labels:
    if name in medians:
        print(f"| {label} | {medians[name]:.2f} | {medians[name] - floor:.2f} |")
PYTHON

# Shared libraries in the process: objects the dynamic loader initialised.
count_libraries() {
  LD_DEBUG=libs "$@" 2>&1 >/dev/null </dev/null | grep -c 'calling init:' || true
}
echo
echo "shared libraries initialised, headless show: $(count_libraries ./build/smokedots \
  --display=none --frames=0 examples/galaxy.scene)"
if command -v Xvfb >/dev/null; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  echo "shared libraries initialised, window: $(DISPLAY=:$(cat "$display_file") \
    count_libraries ./build/smokedots --frames=1 examples/galaxy.scene)"
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
fi
