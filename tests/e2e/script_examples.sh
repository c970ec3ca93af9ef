#!/usr/bin/env bash
# Every example scene runs: its pictures are accepted, nothing goes to standard error,
# and the console shows the start prompt.
set -u
program=$1
source_dir=$2
failures=0
for scene in "$source_dir"/examples/*.scene; do
  output=$("$program" --display=none --fps=0 --frames=300 "$scene" </dev/null 2>/tmp/smokedots-e2e-$$.err)
  status=$?
  errors=$(cat /tmp/smokedots-e2e-$$.err)
  if [ "$status" -ne 0 ] || [ -n "$errors" ] || ! grep -q '^Press any key to begin\.$' <<<"$output" \
     || ! grep -q '^3d mode:DOT$' <<<"$output"; then
    echo "FAIL: $scene (status $status) $errors"
    failures=$((failures + 1))
  else
    echo "ok: $scene"
  fi
done
rm -f /tmp/smokedots-e2e-$$.err
exit $((failures > 0))
