#!/usr/bin/env bash
# Output files that never eat data: a recording or screenshot that fails on a full device
# leaves the earlier file of that name whole and nothing beside it, and makes the status 1;
# the longest legal name is written; a symbolic link is written through, not replaced.
# The full device is a 64 KB tmpfs (mounted as root, or in a user namespace; the cases are
# skipped when neither is allowed).
# Usage: output_files.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
scene=$source_dir/tests/e2e/display_fixture.scene
run=(--display=none --fps=0)

work=$(mktemp -d)
trap 'umount "$work/small" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
leftovers() { ls -A "$1" | grep '^\.smokedots-' || true; }

# The longest name the folder allows (255 bytes here), for both kinds of file.
long=$(printf 'n%.0s' $(seq 1 251))
"$program" "${run[@]}" --frames=3 --record="$work/$long.gif" --screenshot="$work/${long}.png" \
  "$scene" </dev/null >/dev/null || fail "names of 255 bytes"
[ -s "$work/$long.gif" ] && [ -s "$work/$long.png" ] || fail "names of 255 bytes: files missing"

# Through a symbolic link: the file it leads to is replaced, the link stays.
"$program" "${run[@]}" --frames=2 --record="$work/real.gif" "$scene" </dev/null >/dev/null
ln -s real.gif "$work/link.gif"
"$program" "${run[@]}" --frames=5 --record="$work/link.gif" "$scene" </dev/null >/dev/null ||
  fail "recording through a link"
[ -L "$work/link.gif" ] || fail "the link was replaced"
# The screenshot and a recording that lead to one file through a link are refused.
ln -s real.gif "$work/other.png"
status=0
"$program" "${run[@]}" --frames=1 --record="$work/real.gif" --screenshot="$work/other.png" \
  "$scene" </dev/null >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" = 2 ] && grep -q 'cannot both be written' "$work/err.txt" ||
  fail "one file for both through a link: status $status, $(cat "$work/err.txt")"
[ -z "$(leftovers "$work")" ] || fail "temporary files left: $(leftovers "$work")"

mkdir "$work/small"
mounted=0
if mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
  mounted=1
fi
if [ "$mounted" = 0 ]; then
  echo "note: no tmpfs can be mounted here; the full-device cases are skipped"
  echo "output files: ok"
  exit 0
fi

# kind frames: a first recording that fits, then a longer one that cannot.
for kind in gif mp4 webm; do
  target=$work/small/show.$kind
  "$program" "${run[@]}" --frames=2 --record-scale=1 --record="$target" "$scene" </dev/null \
    >/dev/null || fail "$kind: the first, short recording"
  cp "$target" "$work/earlier.$kind"
  status=0
  "$program" "${run[@]}" --frames=400 --record-scale=2 --record="$target" "$scene" </dev/null \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" = 1 ] || fail "$kind on a full device: status $status"
  [ "$(wc -l <"$work/err.txt")" = 1 ] || fail "$kind on a full device: $(cat "$work/err.txt")"
  grep -qF "cannot write the recording '$target': No space left on device" "$work/err.txt" ||
    fail "$kind on a full device: $(cat "$work/err.txt")"
  grep -q 'Frames per second' "$work/out.txt" || fail "$kind on a full device: no report"
  cmp -s "$target" "$work/earlier.$kind" || fail "$kind on a full device: the earlier file changed"
  [ -z "$(leftovers "$work/small")" ] || fail "$kind: left $(leftovers "$work/small")"
  rm -f "$target"
done

# A screenshot that does not fit: the same promise.
echo earlier >"$work/small/shot.png"
head -c 60000 /dev/urandom >"$work/small/fill" 2>/dev/null || true
status=0
"$program" "${run[@]}" --frames=3 --screenshot="$work/small/shot.png" --screenshot-scale=4 \
  "$scene" </dev/null >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "screenshot on a full device: status $status"
grep -qF "cannot write the screenshot '$work/small/shot.png': No space left on device" \
  "$work/err.txt" || fail "screenshot on a full device: $(cat "$work/err.txt")"
[ "$(cat "$work/small/shot.png")" = earlier ] || fail "the earlier screenshot changed"
[ -z "$(leftovers "$work/small")" ] || fail "screenshot: left $(leftovers "$work/small")"
# A --screenshot-at file that does not fit: the same status and the path quoted.
status=0
"$program" "${run[@]}" --frames=3 --screenshot="$work/small/shot.png" --screenshot-at=2 \
  --screenshot-scale=4 "$scene" </dev/null >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "--screenshot-at on a full device: status $status"
grep -qF "cannot write the screenshot '$work/small/shot-2.png': No space left on device" \
  "$work/err.txt" || fail "--screenshot-at on a full device: $(cat "$work/err.txt")"
[ -z "$(leftovers "$work/small")" ] || fail "--screenshot-at: left $(leftovers "$work/small")"
echo "output files: ok"
