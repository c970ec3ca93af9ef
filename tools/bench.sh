#!/usr/bin/env bash
# Builds the benchmarks (release), runs them once with repetitions and prints the medians
# and the ratios that matter: production smoke step against the reference and against the
# plain copy of the band, and a whole headless frame with either step.
#
#   tools/bench.sh [--plot docs/performance.png] [--repetitions N] [--cpu N]
#                  [extra benchmark flags, e.g. --benchmark_filter=smoke_step]
#
# --cpu N pins the run to one processor (taskset), which steadies the figures on a busy
# machine. The repetitions of all benchmarks are interleaved in random order, so that a
# burst of load elsewhere on the machine spreads over every row instead of spoiling one,
# and the medians and the ratios between rows stay comparable.
# The JSON of the run is kept in build/bench/results.json.
set -euo pipefail
cd "$(dirname "$0")/.."

plot=""
repetitions=15
pin=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --plot) plot="$2"; shift 2 ;;
    --repetitions) repetitions="$2"; shift 2 ;;
    --cpu) pin=(taskset -c "$2"); shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSMOKEDOTS_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target smokedots_bench >/dev/null

json=build/bench/results.json
"${pin[@]}" ./build/bench/smokedots_bench \
  --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  --benchmark_out="$json" --benchmark_out_format=json \
  "${extra[@]}" >/dev/null

args=("$json")
[ -n "$plot" ] && args+=(--plot "$plot")
/usr/bin/python3 tools/bench_report.py "${args[@]}"
