#!/usr/bin/env bash
# The Windows build under Wine, against the Linux build: tools/build-windows.sh makes the
# zip, which is unpacked, and its smokedots.exe runs under Wine (a fresh prefix made once
# for the run, a private Xvfb, WINEDEBUG=-all) beside the Linux program given, on the same
# command lines from folders of the same files. For every bundled scene and the scenes the
# tests and the fuzzer keep, the show without a display gives the same status, the same
# standard output once CR LF is read as LF, and the same pixels in its screenshot; a GIF
# recording gives the same frames; bad input (a script that is a folder, a missing file,
# paths with non-ASCII characters, an output into a missing folder) gives the same status
# and the same one line on standard error. What Windows does differently (no terminal
# display, no drawing into another program's window, GIF only) is checked on its own:
# one line and the documented status.
# Usage: tools/windows-check.sh [LINUX_PROGRAM]   (default build/smokedots)
# Leaves "PASSED FAILED" in build/counts/windows; exits 1 when a check failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
linux=$(realpath "${1:-build/smokedots}")
if [ ! -x "$linux" ]; then
  echo "windows-check: the Linux program $linux is missing (build it first)" >&2
  exit 1
fi
for tool in wine wineserver Xvfb unzip /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "windows-check: $tool is missing (see tools/setup-debian.sh)" >&2
    exit 1
  fi
done

zip=$(tools/build-windows.sh -DSMOKEDOTS_TESTS=ON | tail -n 1)
[ -f "$zip" ] || { echo "windows-check: the Windows build made no zip" >&2; exit 1; }

work=$(mktemp -d)
passed=0
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }
# shellcheck source=tests/e2e/lib/xvfb.sh
source tests/e2e/lib/xvfb.sh

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer is looked for when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

unzip -q "$zip" -d "$work/zip"
exe=$(find "$work/zip" -name smokedots.exe | head -n 1)
for file in smokedots.exe LICENSE.txt README.txt scenes/galaxy.scene; do
  [ -e "$(dirname "$exe")/$file" ] || fail "the zip has no $file"
done
if grep -q $'[^\r]$' "$(dirname "$exe")/README.txt"; then fail "README.txt has lines without CR LF"; fi

start_xvfb 640x480
wine wineboot -i >/dev/null 2>&1
windows() { wine "$exe" "$@"; }

# Both builds get a folder of the same files: the scenes, a folder, a scene under a name
# with non-ASCII characters.
scenes=("$source_dir"/examples/*.scene "$source_dir"/tests/e2e/*.scene
        "$source_dir"/tests/data/*.scene "$source_dir"/fuzz/seeds/*.scene)
for side in linux windows; do
  mkdir -p "$work/$side/scenes" "$work/$side/a folder" "$work/$side/scènes"
  cp "${scenes[@]}" "$work/$side/scenes/"
  cp examples/galaxy.scene "$work/$side/scènes/galaxie-été.scene"
done

# run SIDE NAME ARGS...: runs the side's program in its folder, standard input from
# /dev/null; leaves NAME.status, NAME.out and NAME.err there, CR LF read as LF. The
# report's frame rate, measured, differs from run to run.
run() {
  local side=$1 name=$2
  shift 2
  (
    cd "$work/$side" || exit 1
    if [ "$side" = linux ]; then "$linux" "$@"; else windows "$@"; fi </dev/null >"$name.raw-out" \
      2>"$name.raw-err"
    echo $? >"$name.status"
    sed 's/\r$//; s/\(Frames per second-*\)[0-9.]*/\1N/' "$name.raw-out" >"$name.out"
    sed 's/\r$//' "$name.raw-err" >"$name.err"
  )
}

same_file() { cmp -s "$work/linux/$1" "$work/windows/$1"; }

# Whether the two PNG files (or GIF files, every frame) hold the same pixels.
same_pixels() {
  /usr/bin/python3 - "$work/linux/$1" "$work/windows/$1" <<'PYTHON'
import sys
from PIL import Image, ImageSequence
def frames(path):
    with Image.open(path) as image:
        return [frame.convert("RGBA").tobytes() for frame in ImageSequence.Iterator(image)]
sys.exit(0 if frames(sys.argv[1]) == frames(sys.argv[2]) else 1)
PYTHON
}

# compare NAME WHAT [OUTPUT]: the same status, standard output and standard error on both
# sides, and the same pixels in OUTPUT.
compare() {
  local name=$1 what=$2 output=${3:-}
  local ok=yes
  if ! same_file "$name.status"; then
    fail "$what: status $(cat "$work/windows/$name.status") on Windows, $(cat "$work/linux/$name.status") on Linux"
    ok=no
  fi
  if ! same_file "$name.out"; then
    fail "$what: standard output differs: $(diff "$work/linux/$name.out" "$work/windows/$name.out" | head -n 5)"
    ok=no
  fi
  if ! same_file "$name.err"; then
    fail "$what: standard error differs: Linux '$(head -c 300 "$work/linux/$name.err")'," \
      "Windows '$(head -c 300 "$work/windows/$name.err")'"
    ok=no
  fi
  # A scene that stops the show writes no screenshot on either side.
  if [ -n "$output" ] && [ -e "$work/linux/$output" ]; then
    if [ ! -s "$work/windows/$output" ]; then
      fail "$what: Windows wrote no $output"
      ok=no
    elif ! same_file "$output" && ! same_pixels "$output"; then
      fail "$what: $output has other pixels on Windows"
      ok=no
    fi
  elif [ -n "$output" ] && [ -e "$work/windows/$output" ]; then
    fail "$what: Windows wrote $output, Linux none"
    ok=no
  fi
  [ "$ok" = yes ] && pass
}

both() {
  run linux "$@"
  run windows "$@"
}

# The shows without a display: every scene, a second of the show at 70 frames and a
# longer stretch of galaxy through several morphs.
for scene in "${scenes[@]}"; do
  name=$(basename "$scene" .scene)
  both "show-$name" --display=none --fps=0 --frames=700 "--screenshot=$name.png" "scenes/$name.scene"
  compare "show-$name" "$name.scene, 700 frames" "$name.png"
done
both long-galaxy --display=none --fps=0 --frames=20000 --screenshot=long.png scenes/galaxy.scene
compare long-galaxy "galaxy.scene, 20000 frames" long.png
both recording --display=none --fps=0 --frames=200 --record=show.gif scenes/heartbeat.scene
compare recording "a GIF recording of heartbeat.scene" show.gif
both scaled --display=none --fps=0 --frames=50 --screenshot=scaled.png --screenshot-scale=3 \
  scenes/tumble.scene
compare scaled "a screenshot at 3 times" scaled.png

# The tools beside the show: the checker, the explainer, --picture (text and PNG
# drawings), --help and --version print the same on both.
for side in linux windows; do
  cp fuzz/picture-seeds/ring.txt fuzz/picture-seeds/ring-alpha.png "$work/$side/"
done
both check --check scenes/newcomer-mistakes.scene
compare check "--check"
both check-json --check --format=json scenes/newcomer-mistakes.scene
compare check-json "--check --format=json"
both explain --explain scenes/explain.scene
compare explain "--explain"
both picture-text --picture=2 ring.txt
compare picture-text "--picture of a text drawing"
both picture-png --picture=3 ring-alpha.png
compare picture-png "--picture of a PNG drawing"
# The transcripts kept with the tests: galaxy's console text up to the start prompt, and
# the explainer's text of its scene.
transcript=tests/data/galaxy.transcript
if head -c "$(wc -c <"$transcript")" "$work/windows/show-galaxy.out" | cmp -s - "$transcript"; then
  pass
else
  fail "galaxy.scene: the console text differs from $transcript"
fi
cmp -s "$work/windows/explain.out" tests/data/explain.transcript && pass ||
  fail "--explain: the text differs from tests/data/explain.transcript"
# The scene list: the bundled scenes beside each program, no user's scenes on either.
mkdir -p "$work/no-user-scenes"
XDG_DATA_HOME=$work/no-user-scenes APPDATA=$work/no-user-scenes both list --list-scenes
compare list "--list-scenes"
both help --help
# Only where the scenes are differs (the folders of each machine), each a line or, when
# the folder is long, its words and the folder on the next line.
sed -i -e '/^\(The bundled scenes are in\|Your own scenes are looked for first, in\|The documentation is in\)/{/\.$/!N;d;}' \
  "$work/linux/help.out" "$work/windows/help.out"
compare help "--help"
both version --version
compare version "--version"

# Paths with non-ASCII characters: a scene read and a screenshot written by such names,
# and a missing one named in the message.
both unicode --display=none --fps=0 --frames=100 --screenshot=scènes/écran-ü.png \
  "scènes/galaxie-été.scene"
compare unicode "a scene and a screenshot with non-ASCII names" "scènes/écran-ü.png"

# Bad input: the same status and the same one line on standard error.
# bad NAME WHAT ARGS...
bad() {
  local name=$1 what=$2
  shift 2
  both "$name" --display=none --fps=0 --frames=10 "$@"
  compare "$name" "$what"
  local lines
  lines=$(wc -l <"$work/windows/$name.err")
  [ "$lines" -eq 1 ] || fail "$what: $lines lines on standard error on Windows, expected 1"
}
bad folder "a script that is a folder" "a folder"
bad missing "a missing script" missing.scene
bad missing-unicode "a missing script with a non-ASCII name" "scènes/nötig-ß.scene"
bad screenshot-nowhere "a screenshot into a missing folder" --screenshot=nowhere/shot.png \
  scenes/galaxy.scene
bad record-nowhere "a recording into a missing folder" --record=nowhere/show.gif scenes/galaxy.scene
bad screenshot-folder "a screenshot that is a folder" "--screenshot=a folder" scenes/galaxy.scene
# Names that differ only in the bytes of their non-ASCII letters are not one file.
bad unicode-names "a screenshot and a recording of two non-ASCII names" --screenshot=Ŋ.gif \
  --record=Ś.gif scenes/galaxy.scene

# What Windows does differently: one line each, and the documented status.
# expect_windows NAME WHAT STATUS LINE ARGS...
expect_windows() {
  local name=$1 what=$2 status=$3 line=$4
  shift 4
  run windows "$name" "$@"
  local got
  got=$(cat "$work/windows/$name.status")
  if [ "$got" -ne "$status" ]; then
    fail "$what: status $got on Windows, expected $status"
  elif [ "$(cat "$work/windows/$name.err")" != "smokedots: $line" ]; then
    fail "$what: standard error '$(cat "$work/windows/$name.err")', expected 'smokedots: $line'"
  else
    pass
  fi
}
expect_windows terminal "--display=terminal" 0 \
  "the terminal display is not available on Windows; running without a display" \
  --display=terminal --fps=0 --frames=10 scenes/galaxy.scene
run linux terminal-reference --display=none --fps=0 --frames=10 scenes/galaxy.scene
cmp -s "$work/windows/terminal.out" "$work/linux/terminal-reference.out" && pass ||
  fail "--display=terminal: standard output differs from the show without a display"
# --window-id takes a window's handle on Windows (the screensaver's preview draws so):
# one that is no window is refused as on Linux; there is no root window.
expect_windows window-id "--window-id" 1 \
  "cannot draw into the window 0x200001: there is no such window" \
  --window-id=0x200001 --fps=0 --frames=10 scenes/galaxy.scene
expect_windows root "--root" 1 \
  "--root is not available on Windows: it has no root window to draw on" \
  --root --fps=0 --frames=10 scenes/galaxy.scene
expect_windows video "an MP4 recording" 2 \
  "cannot write the recording 'show.mp4': the Windows build records GIF only (name the recording .gif)" \
  --display=none --fps=0 --frames=10 --record=show.mp4 scenes/galaxy.scene

# Ctrl+C, which Wine hands the program as the console's CTRL_C_EVENT for SIGINT: the show
# ends as by a key, with the report, and the status of SIGINT on Linux, 130.
cp examples/tumble.scene "$work/windows/scenes/ctrl-c-$$.scene"
(cd "$work/windows" &&
  exec wine "$exe" --display=none --frames=2100 "scenes/ctrl-c-$$.scene" </dev/null >ctrl-c.out \
    2>ctrl-c.err) &
runner=$!
show=
for _ in $(seq 100); do
  show=$(pgrep -f "smokedots.exe --display=none --frames=2100 scenes/ctrl-c-$$" | head -n 1)
  [ -n "$show" ] && break
  sleep 0.1
done
sleep 1
[ -n "$show" ] && kill -INT "$show"
wait "$runner"
status=$?
if [ "$status" -ne 130 ]; then
  fail "Ctrl+C: status $status, expected 130"
elif ! grep -q 'Frames per second' "$work/windows/ctrl-c.out" || [ -s "$work/windows/ctrl-c.err" ]; then
  fail "Ctrl+C: no report, or words on standard error: $(cat "$work/windows/ctrl-c.err")"
else
  pass
fi

# The output files' rules: an earlier file under the name is replaced by the new one; a
# link put under the name during the show is neither written through nor replaced (status
# 1, one line), and the file it leads to stays as it was.
mkdir -p "$work/windows/outputs"
echo "an earlier file" >"$work/windows/outputs/earlier.png"
run windows replace --display=none --fps=0 --frames=10 --screenshot=outputs/earlier.png \
  scenes/galaxy.scene
if [ "$(cat "$work/windows/replace.status")" -eq 0 ] &&
  head -c 8 "$work/windows/outputs/earlier.png" | grep -q PNG; then
  pass
else
  fail "a screenshot over an earlier file: status $(cat "$work/windows/replace.status")," \
    "$(head -c 40 "$work/windows/outputs/earlier.png")"
fi
echo "keep" >"$work/windows/outputs/victim.png"
(cd "$work/windows" &&
  exec wine "$exe" --display=none --fps=70 --frames=210 --screenshot=outputs/planted.png \
    scenes/galaxy.scene </dev/null >planted.out 2>planted.err) &
runner=$!
sleep 1.5
ln -s victim.png "$work/windows/outputs/planted.png"
wait "$runner"
status=$?
if [ "$status" -ne 1 ] || [ "$(cat "$work/windows/outputs/victim.png")" != keep ] ||
  [ ! -L "$work/windows/outputs/planted.png" ] || [ "$(wc -l <"$work/windows/planted.err")" -ne 1 ] ||
  ! grep -q "^smokedots: cannot write the screenshot 'outputs/planted.png': " "$work/windows/planted.err"; then
  fail "a link planted during the show: status $status, $(cat "$work/windows/planted.err")"
else
  pass
fi

# --watch: the script edited during the show is read again (its stamp through the wide
# calls, the new text from the scratch file) and said so, and the show goes on to its end.
printf 'ir 005\nm 1\n' >"$work/windows/watched.scene"
(cd "$work/windows" &&
  exec wine "$exe" --watch --display=none --fps=70 --frames=280 watched.scene </dev/null \
    >watch.out 2>watch.err) &
runner=$!
sleep 2
printf 'ir 007\nm 1\nos 1\n' >"$work/windows/watched.scene"
wait "$runner"
status=$?
if [ "$status" -ne 0 ] || ! grep -qx 'smokedots: reloaded watched.scene (with the warnings above)' \
  <(sed 's/\r$//' "$work/windows/watch.err"); then
  fail "--watch: status $status, no reload: $(tail -n 3 "$work/windows/watch.err")"
else
  pass
fi

# The end-to-end checks of the Linux build that hold on Windows too, run as they are on
# the Windows program: a wrapper runs it under Wine and reads CR LF as LF on both streams.
# (The others test what Windows has not: signals, devices such as /dev/full, terminals,
# file modes, X windows.)
cat >"$work/smokedots" <<WRAPPER
#!/usr/bin/env bash
out=\$(mktemp) err=\$(mktemp)
wine "$exe" "\$@" >"\$out" 2>"\$err"
status=\$?
sed 's/\\r\$//' "\$out"
sed 's/\\r\$//' "\$err" >&2
rm -f "\$out" "\$err"
exit \$status
WRAPPER
chmod +x "$work/smokedots"
# A script that fails is run once more: on a loaded machine Wine has been seen to lose a
# run now and then (one paced run of three frames in some hundreds). A failure that comes
# back is a failure; one that does not is named, so that it can be followed up.
through_wine() {
  SMOKEDOTS_TEST_NO_SIGNALS=1 bash "tests/e2e/$1.sh" "$work/smokedots" "$source_dir" \
    >"$work/$1.log" 2>&1
}
for check in script_examples command_line gif_record start_frame; do
  if through_wine "$check"; then
    pass
  else
    first=$(grep -m 3 FAIL "$work/$check.log")
    if through_wine "$check"; then
      echo "note: tests/e2e/$check.sh through Wine passed on a second run; the first said: $first"
      pass
    else
      fail "tests/e2e/$check.sh through Wine: $(grep -m 3 FAIL "$work/$check.log")"
    fi
  fi
done

# The test programs that hold on Windows (tests/windows.cmake: the whole-show regressions,
# the vector code on every instruction set the processor has), cross-built and run under
# Wine; each of their tests counts.
program_folder=$(dirname "$zip")/program
while IFS= read -r name; do
  [ -n "$name" ] || continue
  log=$work/$name.log
  (cd "$program_folder" && wine "tests/$name.exe") >"$log" 2>&1
  status=$?
  ran=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tr -d '\r')
  broke=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tr -d '\r')
  passed=$((passed + ${ran:-0}))
  if [ "$status" -ne 0 ] || [ -z "$ran" ]; then
    failed=$((failed + ${broke:-1}))
    echo "FAIL: $name under Wine (status $status): $(grep -m 5 FAILED "$log")"
  fi
done <"$program_folder/windows-tests.txt"

echo "windows tests: $passed passed, $failed failed"
mkdir -p build/counts
echo "$passed $failed" >build/counts/windows

# The window, the screensaver and the installer, on this X server and in this prefix;
# their counts go to build/counts/windows-shell.
shell_status=0
tests/windows/shell_check.sh "$(dirname "$exe")" "${zip%.zip}.msi" build/counts/windows-shell ||
  shell_status=1
[ "$failed" -eq 0 ] && [ "$shell_status" -eq 0 ]
