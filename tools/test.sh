#!/usr/bin/env bash
# Builds smokedots and runs every test three ways: the release build; the build with
# AddressSanitizer and UndefinedBehaviorSanitizer (leak detection on, the deliberate leaks
# suppressed), in which the end-to-end checks run the sanitized program; and a bounded run
# of the fuzzer (clang), first over the seeds and every input that ever failed, then for a
# fixed time. Set SMOKEDOTS_FUZZ_SECONDS to change the fuzzing time (0 skips the timed run)
# and SMOKEDOTS_JOBS to build and test with fewer parallel jobs than processors.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${SMOKEDOTS_JOBS:-$(nproc)}
fuzz_seconds=${SMOKEDOTS_FUZZ_SECONDS:-60}
started=$SECONDS
stage() { echo "=== $* ($((SECONDS - started)) s)"; }

# Stages that run tests of their own (outside ctest) leave "PASSED FAILED" in
# build/counts/STAGE; the closing line adds them up.
rm -rf build/counts
mkdir -p build/counts

stage "release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSMOKEDOTS_TESTS=ON -DSMOKEDOTS_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

stage "Debian package: built by dpkg-buildpackage twice and compared, in a clean chroot, checked, installed, run and removed"
SMOKEDOTS_JOBS=$jobs tools/package-check.sh

stage "Windows build (mingw) and its tests under Wine"
SMOKEDOTS_JOBS=$jobs tools/windows-check.sh build/smokedots

stage "sanitizer build and tests"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSMOKEDOTS_SANITIZE=ON \
  -DSMOKEDOTS_TESTS=ON -DSMOKEDOTS_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" | tee build-sanitize/ctest.log

# The page's own modules (the scene studio's reading and writing of the script), as tables
# in node, against the native program of the release build where they compare with it.
stage "page modules in node"
modules_passed=0
if command -v node >/dev/null; then
  SMOKEDOTS_NATIVE=build/smokedots node --test --test-reporter=tap web/tests/studio/*.test.mjs | tee build/page-modules.log |
    grep -E '^(not ok|# (pass|fail|skipped) )'
  modules_passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' build/page-modules.log)
else
  echo "page module tests skipped: they need node"
fi

# The web page: the show compiled to WebAssembly and tested in Debian's chromium against
# the native program. Skipped, with a line saying so, when emscripten or chromium is absent.
stage "web build and browser tests"
web_passed=0
web_failed=0
if command -v emcmake >/dev/null && [ -x /usr/bin/chromium ] && command -v npm >/dev/null; then
  tools/build-web.sh
  (cd web/tests && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  node web/tests/page_tests.mjs | tee build-web/web-tests.log
  read -r web_passed web_failed < <(sed -n 's/^web tests: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' \
    build-web/web-tests.log)
else
  echo "web tests skipped: they need emscripten (emcmake), /usr/bin/chromium and npm"
fi

stage "fuzzer build"
CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSMOKEDOTS_FUZZ=ON -DSMOKEDOTS_TESTS=OFF -DSMOKEDOTS_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target script_show_fuzzer
fuzzer=build-fuzz/script_show_fuzzer

# The corpus starts from the example scenes, the test scripts, the fuzzer's seeds and the
# regressions; what the run adds stays in build-fuzz/corpus for the next run.
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
cp examples/*.scene tests/e2e/*.scene fuzz/seeds/* "$seeds"/
cp tests/data/galaxy.transcript "$seeds"/
find tests/data/fuzz-regressions -type f ! -name README.md -exec cp {} "$seeds"/ \;
mkdir -p build-fuzz/corpus build-fuzz/findings
# Inputs up to 64 KB from the first run on (without -max_len libFuzzer stays at the largest
# seed, and its length control grows that limit only slowly): scripts of nine pictures and
# of many lines longer than a read are tried too, for about 12 % fewer runs a second.
fuzz_options=(-timeout=10 -rss_limit_mb=2048 -dict=fuzz/script.dict
              -artifact_prefix=build-fuzz/findings/ -max_len=65536 -len_control=0)

stage "fuzzer over the seeds and regressions"
"$fuzzer" "${fuzz_options[@]}" -runs=0 "$seeds"

if [ "$fuzz_seconds" -gt 0 ]; then
  stage "fuzzing for $fuzz_seconds s"
  status=0
  "$fuzzer" "${fuzz_options[@]}" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    build-fuzz/corpus "$seeds" >build-fuzz/fuzz.log 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 80 build-fuzz/fuzz.log
    echo "the fuzzer found a failing input (status $status): see build-fuzz/findings/;" \
      "mend it and keep the input in tests/data/fuzz-regressions/" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+.*DONE|Done|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb))' \
    build-fuzz/fuzz.log || true
fi
stage "picture drawing fuzzer"
cmake --build build-fuzz -j "$jobs" --target picture_drawing_fuzzer
mkdir -p build-fuzz/picture-corpus
# A quarter of the fuzzing time; with none, only the seeds.
picture_run=(-runs=0)
[ "$fuzz_seconds" -ge 4 ] && picture_run=(-max_total_time=$((fuzz_seconds / 4)))
build-fuzz/picture_drawing_fuzzer -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/findings/ "${picture_run[@]}" \
  build-fuzz/picture-corpus fuzz/picture-seeds >build-fuzz/picture-fuzz.log 2>&1 ||
  { tail -n 60 build-fuzz/picture-fuzz.log; echo "the picture fuzzer found a failing input:" \
    "see build-fuzz/findings/" >&2; exit 1; }
stage "checker volume fuzzer"
# Scripts of up to 4 MB built from seeds of up to 4 KB by repeating their lines: the checker
# and the explainer must keep to a small memory (the limit below, sanitizers included)
# however long the script is (AddressSanitizer's quarantine of freed memory is kept small,
# so that it does not pass for growth). A quarter of the fuzzing time; with none, only the
# seeds.
cmake --build build-fuzz -j "$jobs" --target checker_volume_fuzzer
mkdir -p build-fuzz/volume-corpus
volume_run=(-runs=0)
[ "$fuzz_seconds" -ge 4 ] && volume_run=(-max_total_time=$((fuzz_seconds / 4)))
ASAN_OPTIONS=quarantine_size_mb=16 build-fuzz/checker_volume_fuzzer -timeout=60 -rss_limit_mb=400 -max_len=4096 \
  -dict=fuzz/script.dict -artifact_prefix=build-fuzz/findings/ "${volume_run[@]}" \
  build-fuzz/volume-corpus fuzz/volume-seeds >build-fuzz/volume-fuzz.log 2>&1 ||
  { tail -n 60 build-fuzz/volume-fuzz.log; echo "the checker volume fuzzer found a failing" \
    "input: see build-fuzz/findings/" >&2; exit 1; }
stage "all passed"

# One closing line for both test runs together (each ctest run above failed the script if
# any of its tests failed).
count() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$1"; }
read -r total_release failed_release < <(count build/ctest.log)
read -r total_sanitize failed_sanitize < <(count build-sanitize/ctest.log)
extra_passed=0
extra_failed=0
for counts in build/counts/*; do
  [ -f "$counts" ] || continue
  read -r stage_passed stage_failed <"$counts"
  extra_passed=$((extra_passed + stage_passed))
  extra_failed=$((extra_failed + stage_failed))
done
failed=$((failed_release + failed_sanitize + web_failed + extra_failed))
passed=$((total_release + total_sanitize - failed_release - failed_sanitize + web_passed + modules_passed))
echo "tests: $((passed + extra_passed)) passed, $failed failed"
