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
# The stop as an error at the 292nd full stop, with its line and caret, then the count.
printf '%s\n' "$work/dots.scene:14:18: error: object 1 has more than 291 dots" \
  "|........................." "                 ^" "0 warnings, 1 error" >"$work/dots.expected"
cmp -s "$err" "$work/dots.expected" || fail "--check 5: wrong message: $(cat "$err")"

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

# The row whose dot stops the show says so, and the stop comes as --check gives it.
run explain_stop_row --explain "$source_dir/tests/data/explain_stop.scene"
expect_status 5 "--explain of a picture that stops the show"
cmp -s "$out" "$source_dir/tests/data/explain_stop.transcript" ||
  fail "--explain: output differs from tests/data/explain_stop.transcript"
head -n 1 "$err" | grep -qxF "$source_dir/tests/data/explain_stop.scene:33:6: error: object number 0 is outside 1..9" ||
  fail "--explain: the stop is not as --check gives it: $(cat "$err")"

# Every first line is in GCC's form, which editors' quickfix lists read (Vim's default
# errorformat and Emacs's compilation mode take FILE:LINE:COLUMN: and FILE: lines); the
# lines under it are the script line, the caret and the fix-it.
printf 'm 1\ntsx 10\niy 2\nir \033[2J\033]0;pwned\a\nIR 002\nos 1\n' >"$work/many.scene"
run many --check "$work/many.scene"
expect_status 1 "--check of many mistakes"
first_lines=$(grep -v -e '^[^:]*$' -e '^ *^' "$err" | grep -v '^[0-9]* warnings\?, ')
bad=$(printf '%s\n' "$first_lines" |
  grep -Ev '^[^:]+(:[0-9]+:[0-9]+)?: (warning|error): .* \[-W[a-z-]+\]$' || true)
[ -z "$bad" ] || fail "--check: lines not in GCC's form: $bad"
grep -q $'\033' "$err" && fail "--check wrote escape sequences to a file: $(cat -v "$err")"
grep -qxF 'ir \x1b[2J\x1b]0;pwned\x07' "$err" || fail "--check: script line not escaped: $(cat -v "$err")"
grep -qxF '   ^~~~~~' "$err" || fail "--check: caret not under the escaped field: $(cat "$err")"
tail -n 1 "$err" | grep -qxE '[0-9]+ warnings, 0 errors' || fail "--check: no count: $(tail -n 1 "$err")"
run many_explain --explain "$work/many.scene"
grep -q $'\033' "$out" && fail "--explain echoed escape sequences: $(cat -v "$out")"
grep -qF '   4  ir \x1b[2J\x1b]0;pwned\x07' "$out" || fail "--explain: line not escaped: $(cat -v "$out")"

# Colour: GCC's palette with --color=always (also under NO_COLOR), none with never.
run colour --check --color=always "$work/broken.scene"
grep -qF $'\033[01m\033[K'"$work/broken.scene:4:4:"$'\033[m\033[K \033[01;35m\033[Kwarning:' "$err" ||
  fail "--color=always: $(cat -v "$err")"
grep -qF $'\033[32m\033[Kiy 002\033[m\033[K' "$err" || fail "--color=always: fix-it: $(cat -v "$err")"
NO_COLOR=1 run colour_no --check --color=never "$work/broken.scene"
grep -q $'\033' "$err" && fail "--color=never wrote colour"

# --no-warn: the named warnings are gone, from the count and the status too.
run nowarn --check --no-warn=near-command,field "$work/many.scene"
expect_status 1 "--check --no-warn=near-command,field"
grep -qE -e '-W(field|near-command)' "$err" && fail "--no-warn=near-command,field: $(cat "$err")"
grep -qE -e '-Wskew' "$err" || fail "--no-warn took other warnings too: $(cat "$err")"
run nowarn_all --check --no-warn=all "$work/many.scene"
expect_status 0 "--check --no-warn=all"
expect_empty "$err" "--check --no-warn=all"
run nowarn_bad --check --no-warn=nonesuch "$work/broken.scene"
expect_status 2 "--no-warn=nonesuch"

# JSON: one document on standard output, parsed back; nothing on standard error.
run json --check --format=json "$work/dots.scene"
expect_status 5 "--check --format=json"
expect_empty "$err" "--check --format=json"
if command -v python3 >/dev/null; then
  python3 - "$out" "$work/dots.scene" <<'PY' || fail "--format=json: $(cat "$out")"
import json, sys
document = json.load(open(sys.argv[1]))
assert document["file"] == sys.argv[2], document
assert document["warnings"] == 0 and document["errors"] == 1, document
(stop,) = document["diagnostics"]
assert stop == {"file": sys.argv[2], "line": 14, "column": 18, "end_column": 18,
                "severity": "error", "name": None,
                "message": "object 1 has more than 291 dots", "fixit": None}, stop
PY
  run json_many --check --format=json "$work/many.scene"
  python3 - "$out" <<'PY' || fail "--format=json of warnings: $(cat "$out")"
import json, sys
document = json.load(open(sys.argv[1]))
keys = {"file", "line", "column", "end_column", "severity", "name", "message", "fixit"}
assert document["warnings"] == len(document["diagnostics"]) > 3, document
for d in document["diagnostics"]:
    assert set(d) == keys and d["severity"] == "warning" and d["name"], d
field = [d for d in document["diagnostics"] if d["line"] == 3][0]
assert (field["column"], field["end_column"], field["fixit"]) == (4, 6, "iy 002"), field
PY
fi

# A script of 10 MB, many copies of a scene's lines, in bounded memory: under a 1 GB address
# space limit the check runs and finishes with its warnings (the sanitizers need more).
if ! ldd "$program" 2>/dev/null | grep -q libasan; then
  { cat "$source_dir/examples/galaxy.scene"; for _ in $(seq 2500); do
    grep -v '^od' "$source_dir/examples/galaxy.scene" | head -c 4000; done; } >"$work/big.scene"
  (ulimit -v 1000000; run big --check "$work/big.scene"; echo "$status" >"$work/big.status")
  big_status=$(cat "$work/big.status")
  [ "$big_status" -eq 0 ] || [ "$big_status" -eq 1 ] || fail "--check of 10 MB: status $big_status: $(tail -n 3 "$work/big.err")"
  (ulimit -v 1000000; run bigx --explain "$work/big.scene"; echo "$status" >"$work/bigx.status")
  [ "$(cat "$work/bigx.status")" -eq 0 ] || fail "--explain of 10 MB: $(tail -n 3 "$work/bigx.err")"
fi

# Memory short anywhere: "Not enough memory." and status 5, as the frame buffers' failure
# gives, never an abort; some limit on the way up lets the check finish.
if ! ldd "$program" 2>/dev/null | grep -q libasan; then
  shorts=0
  yes 'ir   1' | head -c 200000 >"$work/fields.scene"
  for limit in 5000 6000 7000 8000 9000 10000 12000 16000; do
    (ulimit -v $limit; exec "$program" --check "$work/fields.scene" </dev/null >"$work/short.out" 2>/dev/null)
    short_status=$?
    case $short_status in
      1) ;;
      5) shorts=$((shorts + 1))
         [ "$(cat "$work/short.out")" = "Not enough memory." ] || fail "short memory: $(cat "$work/short.out")" ;;
      127) ;;  # the limit too small for the program to be loaded at all
      *) fail "under ulimit -v $limit: status $short_status" ;;
    esac
  done
  [ "$shorts" -gt 0 ] || echo "note: no limit tried made the check short of memory"
fi

# Any bytes: no crash and an allowed status.
head -c 4000 /dev/urandom >"$work/noise.scene"
run noise --check "$work/noise.scene"
case $status in 0 | 1 | 5 | 6) ;; *) fail "--check of noise: status $status" ;; esac

[ "$failures" -eq 0 ] || exit 1
echo "scene_check: all passed"
