#!/usr/bin/env bash
# The built program without a display: exit statuses, what goes to standard output and
# standard error, the fallback when no window can be opened, a signal ending the show, and
# the PNG screenshot read back by an independent decoder.
# Usage: headless.sh PROGRAM SOURCE_DIR
set -u
program=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME ARGS...: runs the program with stdin from /dev/null; sets status, out, err.
run() {
  local name=$1
  shift
  "$program" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  out="$work/$name.out"
  err="$work/$name.err"
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }
expect_empty() { [ ! -s "$1" ] || fail "$2: expected nothing in $(basename "$1"), got: $(head -c 200 "$1")"; }
expect_no_escape() {
  if LC_ALL=C grep -q $'\x1b' "$1"; then fail "$2: escape bytes in $(basename "$1")"; fi
}
# The text of FILE before the report, whose frame rate differs from run to run.
before_report() {
  local text
  text=$(cat "$1")
  printf '%s' "${text%%Frames per second*}"
}
same_start_up_text() { [ "$(before_report "$1")" = "$(before_report "$2")" ]; }
expect_lines() {
  local lines
  lines=$(wc -l <"$1")
  [ "$lines" -eq "$2" ] || fail "$3: $lines lines in $(basename "$1"), expected $2"
}

script="$work/scene.txt"
printf 'p000 255  00 00 00 00 40 40\n' >"$script"

# --help and --version: standard output, status 0.
run help --help
expect_status 0 "--help"
for word in 'Usage: smokedots [OPTIONS] SCRIPT' --display=window --fps=N --frames=N \
            --screenshot=FILE.png --record=FILE.gif --version 'Exit status'; do
  grep -qF -- "$word" "$out" || fail "--help does not mention $word"
done
expect_empty "$err" "--help"
# It fits an 80-column terminal and a screen or two, options first, and ends as GNU's do,
# also for a user whose home folder makes the folders' lines long.
for home in "$HOME" /home/a-newcomer-with-a-long-name; do
  HOME=$home XDG_DATA_HOME='' run help-home --help
  problems=$(awk 'length($0) > 79 { print "line " NR " has " length($0) " columns: " $0 }
                  END { if (NR > 100) print NR " lines" }' "$out")
  [ -z "$problems" ] || fail "--help with HOME=$home: $problems"
done
run help --help
[ "$(grep -n -m 1 '^Options:$' "$out" | cut -d: -f1)" -le 6 ] 2>/dev/null ||
  fail "--help does not start with the options"
tail -n 2 "$out" | head -n 1 | grep -q '^Report bugs to: ' || fail "--help lacks the bug-report line"
tail -n 1 "$out" | grep -q '^smokedots home page: <' || fail "--help does not end with the home page"
run version --version
expect_status 0 "--version"
grep -q '^smokedots [0-9]' "$out" || fail "--version prints $(cat "$out")"

# A bad command line: a message and where the help is on standard error, status 2.
bad_lines=(
  "--bogus $script"
  "--fps=fast $script"
  "--fps=-1 $script"
  "--fps $script"
  "--frames=1x $script"
  "--display=tv $script"
  "--screenshot= $script"
  "$script $script"
)
for line in "${bad_lines[@]}"; do
  # shellcheck disable=SC2086
  run bad $line
  expect_status 2 "'$line'"
  expect_empty "$out" "'$line'"
  grep -q '^smokedots: ' "$err" || fail "'$line': no message on standard error"
  grep -qx "Try 'smokedots --help' for more information." "$err" ||
    fail "'$line': no pointer to --help on standard error"
done

# No script, or one that cannot be opened: status 6, nothing on standard output.
run none
expect_status 6 "no script"
expect_empty "$out" "no script"
grep -qx "Try 'smokedots --help' for more information." "$err" ||
  fail "no script: no pointer to --help on standard error"
run missing --display=none "$work/no-such-script.txt"
expect_status 6 "missing script"
expect_empty "$out" "missing script"
expect_lines "$err" 1 "missing script"
grep -qF "$work/no-such-script.txt" "$err" || fail "missing script: the path is not named"
mkdir "$work/a-directory"
run directory --display=none "$work/a-directory"
expect_status 6 "directory as script"
expect_empty "$out" "directory as script"
expect_lines "$err" 1 "directory as script"
if [ "$(id -u)" -ne 0 ]; then
  printf 'x\n' >"$work/unreadable.txt"
  chmod 000 "$work/unreadable.txt"
  run unreadable --display=none "$work/unreadable.txt"
  expect_status 6 "unreadable script"
  expect_empty "$out" "unreadable script"
  expect_lines "$err" 1 "unreadable script"
else
  echo "note: running as root, the unreadable-script case is skipped"
fi

# The stable headless run: standard output holds exactly what the show prints.
run show --display=none --fps=0 --frames=5 --screenshot="$work/shot.png" "$script"
expect_status 0 "headless show"
expect_empty "$err" "headless show"
expect_no_escape "$out" "headless show"
/usr/bin/python3 - "$out" <<'PY' || fail "headless show: start-up text"
import sys
text = open(sys.argv[1], 'rb').read()
sys.exit(0 if text.startswith(b'Press any key to begin.\n\n') else 1)
PY
grep -q 'Frames per second' "$out" || fail "headless show: no report"

# The screenshot: 320 x 200, palette mode, the colour table expanded to 8 bits, pixels 5
# wide to 6 tall, and the indices as they stood (a script without dots leaves all 0).
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  /usr/bin/python3 - "$work/shot.png" <<'PY' || fail "screenshot contents"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
problems = []
if image.size != (320, 200): problems.append(f"size {image.size}")
if image.mode != 'P': problems.append(f"mode {image.mode}")
palette = image.getpalette()
if len(palette) != 768: problems.append(f"{len(palette) // 3} palette entries")
if palette[0:3] != [0, 0, 162] or palette[765:768] != [0, 0, 162]:
    problems.append(f"palette starts {palette[0:3]}, ends {palette[765:768]}")
if image.info.get('aspect') != (6, 5): problems.append(f"pHYs {image.info.get('aspect')}")
if set(image.getdata()) != {0}: problems.append("pixels other than 0")
for problem in problems: print("screenshot:", problem)
sys.exit(1 if problems else 0)
PY
else
  fail "/usr/bin/python3 with PIL is needed to check the screenshot"
fi

# --frames=0: the show ends before its first frame.
run zero --display=none --fps=0 --frames=0 "$script"
expect_status 0 "--frames=0"
expect_empty "$err" "--frames=0"

# A screenshot that cannot be made: one line on standard error before the show, status 2.
run badshot --display=none --fps=0 --frames=1 --screenshot="$work/no/such/dir/x.png" "$script"
expect_status 2 "unwritable screenshot"
expect_lines "$err" 1 "unwritable screenshot"
grep -q 'screenshot' "$err" || fail "unwritable screenshot: the message does not say so"
expect_empty "$out" "unwritable screenshot"

# No window can be opened: one line says so and the show runs without a display, since
# standard output is not a terminal here.
(unset DISPLAY WAYLAND_DISPLAY
 export SDL_VIDEODRIVER=x11
 "$program" --fps=0 --frames=5 "$script" </dev/null >"$work/fallback.out" 2>"$work/fallback.err")
status=$?
expect_status 0 "window fallback"
expect_lines "$work/fallback.err" 1 "window fallback"
grep -q 'no window can be opened' "$work/fallback.err" || fail "window fallback: message"
same_start_up_text "$work/fallback.out" "$work/show.out" || fail "window fallback: standard output differs"

# SIGTERM ends the show like a key: the report is still printed, status 128 + 15.
"$program" --display=none --fps=70 "$script" </dev/null >"$work/term.out" 2>"$work/term.err" &
pid=$!
for _ in $(seq 100); do
  grep -q 'Press any key' "$work/term.out" 2>/dev/null && break
  sleep 0.05
done
sleep 0.2
kill -TERM "$pid"
wait "$pid"
status=$?
expect_status 143 "SIGTERM"
grep -q 'Frames per second' "$work/term.out" || fail "SIGTERM: no report"
expect_empty "$work/term.err" "SIGTERM"

# The same with SDL left to choose its driver: without any graphical display, and with an
# X display that does not answer, SDL's invisible stand-ins must not count as a window.
for display in none :bogus; do
  status=0
  (unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
   [ "$display" = none ] || export DISPLAY=$display
   "$program" --fps=0 --frames=3 "$script" </dev/null >"$work/nowin.out" 2>"$work/nowin.err") ||
    status=$?
  expect_status 0 "no window ($display)"
  expect_lines "$work/nowin.err" 1 "no window ($display)"
  grep -q 'no window can be opened' "$work/nowin.err" || fail "no window ($display): message"
  grep -q 'Frames per second' "$work/nowin.out" || fail "no window ($display): no report"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo ok
