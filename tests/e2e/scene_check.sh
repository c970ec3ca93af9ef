#!/usr/bin/env bash
# --check and --explain through the built program: the exit statuses (0 nothing to say, 1
# warnings, 5 and 6 as the show would stop), diagnostics on standard error only, the
# explanation on standard output, no display and no start key needed, and the bundled scenes
# quiet.
# Usage: scene_check.sh PROGRAM SOURCE_DIR
set -u
program=$1
source_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run() {
  local name=$1
  shift
  # No display is given: the checker must never open one, so DISPLAY is taken away too.
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "$@" </dev/null \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  out="$work/$name.out"
  err="$work/$name.err"
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }
expect_empty() { [ ! -s "$1" ] || fail "$2: expected nothing in $(basename "$1"), got: $(head -c 200 "$1")"; }

for scene in "$source_dir"/examples/*.scene; do
  run bundled --check "$scene"
  expect_status 0 "--check $(basename "$scene")"
  expect_empty "$out" "--check $(basename "$scene")"
  expect_empty "$err" "--check $(basename "$scene")"
done

printf 'm 1\ntsx 10\ntsy 08\niy 2\n' >"$work/broken.scene"
run broken --check "$work/broken.scene"
expect_status 1 "--check with warnings"
expect_empty "$out" "--check with warnings"
grep -qF "$work/broken.scene:4:4: warning: yaw increment reads -228" "$err" ||
  fail "--check: no field warning in: $(cat "$err")"
grep -qF "did you mean 'iy 002'?" "$err" || fail "--check: no suggestion in: $(cat "$err")"

{ printf 'm 1\nod 1\n'; for _ in $(seq 13); do echo "|........................."; done; } >"$work/dots.scene"
run dots --check "$work/dots.scene"
expect_status 5 "--check of a picture with 325 dots"
expect_empty "$out" "--check of a picture with 325 dots"
grep -qF "smokedots: $work/dots.scene:14: object 1 has more than 291 dots" "$err" ||
  fail "--check 5: wrong message: $(cat "$err")"

run missing --check "$work/missing.scene"
expect_status 6 "--check of a missing script"
expect_empty "$out" "--check of a missing script"
grep -qF "cannot open script" "$err" || fail "--check 6: wrong message: $(cat "$err")"

run none --check
expect_status 6 "--check without a script"

run explain --explain "$source_dir/tests/data/explain.scene"
expect_status 0 "--explain"
expect_empty "$err" "--explain"
cmp -s "$out" "$source_dir/tests/data/explain.transcript" ||
  fail "--explain: output differs from tests/data/explain.transcript"

run explain_stop --explain "$work/dots.scene"
expect_status 5 "--explain of a picture with 325 dots"

# Any bytes: no crash and an allowed status.
head -c 4000 /dev/urandom >"$work/noise.scene"
run noise --check "$work/noise.scene"
case $status in 0 | 1 | 5 | 6) ;; *) fail "--check of noise: status $status" ;; esac

[ "$failures" -eq 0 ] || exit 1
echo "scene_check: all passed"
