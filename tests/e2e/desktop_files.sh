#!/usr/bin/env bash
# What the desktop gets from an installed smokedots (cmake --install into a temporary
# root): the desktop entries pass desktop-file-validate; a .scene file is of the scene
# MIME type, which the hidden entry opens in a window; the thumbnailer's Exec line, run as
# the thumbnail managers run it, writes frame 300 as the program's own scaled screenshot;
# the screensaver description offers every bundled scene as one switch that the program
# takes; and add-to-xscreensaver adds the hack to a fresh account's and a used
# ~/.xscreensaver, keeping every other line, once only, and refuses files it cannot read.
# Usage: desktop_files.sh PROGRAM SOURCE_DIR. Exit 77 without desktop-file-validate,
# update-mime-database, xdg-mime or Pillow.
set -u
program=$1
source_dir=$2
for tool in desktop-file-validate update-mime-database xdg-mime Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "skipped: Pillow is missing"; exit 77; }
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$source_dir/tests/e2e/lib/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/no-data

root=$work/root
DESTDIR=$root cmake --install "$(dirname "$program")" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
share=$root/usr/share
export PATH=$root/usr/bin:$share/smokedots:$PATH

# Entry key of a desktop-style file: desktop_key FILE KEY.
desktop_key() { sed -n "s/^$2=//p" "$1" | head -n 1; }

for entry in applications/smokedots.desktop applications/smokedots-scene.desktop \
             applications/screensavers/smokedots.desktop; do
  desktop-file-validate "$share/$entry" >"$work/validate.txt" 2>&1 ||
    fail "desktop-file-validate $entry: $(cat "$work/validate.txt")"
done
[ "$(desktop_key "$share/applications/smokedots.desktop" Exec)" = "smokedots galaxy" ] ||
  fail "the menu entry does not start galaxy"

# The MIME type, as a file manager finds it, and the entry that opens it.
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the package file"
mkdir "$work/my scenes"
cp "$source_dir/examples/heartbeat.scene" "$work/my scenes/my own.scene"
scene=$work/my\ scenes/my\ own.scene
type=$(XDG_DATA_DIRS=$share:/usr/share XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scene" 2>&1)
[ "$type" = text/x-smokedots-scene ] || fail "xdg-mime query filetype: '$type'"
opener=$share/applications/smokedots-scene.desktop
[ "$(desktop_key "$opener" MimeType)" = "text/x-smokedots-scene;" ] || fail "the opener lacks the MIME type"
[ "$(desktop_key "$opener" NoDisplay)" = true ] || fail "the opener is shown in the menu"
read -ra command <<<"$(desktop_key "$opener" Exec)"
for i in "${!command[@]}"; do [ "${command[$i]}" = %f ] && command[$i]=$scene; done
start_xvfb 1024x768
setsid "${command[@]}" </dev/null >"$work/opened.out" 2>"$work/opened.err" &
opened=$!
window=$(find_window "smokedots - my own.scene")
[ -n "$window" ] || fail "the opener's Exec shows no window for the scene: $(cat "$work/opened.err")"
kill -TERM "$opened" 2>/dev/null
wait "$opened" 2>/dev/null
grep -q '^Roll  increment' "$work/opened.out" || fail "the opener did not read the scene"
stop_xvfb

# The thumbnailer: its Exec with %i, %o and %s, the PNG the same as the program's own
# screenshot of frame 300 at the matching scale; a broken scene writes nothing.
thumbnailer=$share/thumbnailers/smokedots.thumbnailer
command -v "$(desktop_key "$thumbnailer" TryExec)" >/dev/null || fail "the thumbnailer's TryExec is not found"
[ "$(desktop_key "$thumbnailer" MimeType)" = "text/x-smokedots-scene;" ] || fail "the thumbnailer's MimeType"
thumbnail() {  # thumbnail INPUT OUTPUT SIZE
  local words
  read -ra words <<<"$(desktop_key "$thumbnailer" Exec)"
  words[0]=$root${words[0]}  # the installed helper, in the temporary root
  for i in "${!words[@]}"; do
    case ${words[$i]} in %i) words[$i]=$1 ;; %o) words[$i]=$2 ;; %s) words[$i]=$3 ;; esac
  done
  timeout 30 env -u DISPLAY "${words[@]}" </dev/null  # 124: it hung
}
for case in "128 2" "256 2" "1024 4" "5000 8" "0 2" "01024 4" "99999999999999999999 8"; do
  read -r size scale <<<"$case"
  rm -f "$work/thumb"
  thumbnail "$scene" "$work/thumb" "$size" 2>"$work/thumb.err" || fail "thumbnail at $size: $(cat "$work/thumb.err")"
  smokedots --display=none --fps=0 --frames=300 --screenshot="$work/native.png" \
    --screenshot-scale="$scale" "$scene" </dev/null >/dev/null 2>&1
  /usr/bin/python3 - "$work/thumb" "$work/native.png" <<'PY' || fail "thumbnail at $size is not frame 300 at scale $scale"
import sys
from PIL import Image, ImageChops
thumb, native = (Image.open(p).convert("RGB") for p in sys.argv[1:])
sys.exit(thumb.size != native.size or ImageChops.difference(thumb, native).getbbox() is not None)
PY
done
{ printf 'm 1\nos 1\nol 1 100\nod 1\n'; for _ in $(seq 25); do echo '|.........................'; done; } \
  >"$work/broken.scene"  # 625 dots: the show stops
rm -f "$work/thumb"
thumbnail "$work/broken.scene" "$work/thumb" 128 2>/dev/null && fail "a broken scene's thumbnail succeeds"
[ -e "$work/thumb" ] && fail "a broken scene leaves a thumbnail"
ls -a "$work" | grep -q smokedots-thumbnail && fail "the thumbnailer leaves its temporary file"
# What a file manager may hand over that is no scene to read, or no place to write: each
# fails at once with its own status and writes nothing.
mkfifo "$work/pipe.scene"
for case in "/dev/zero|$work/thumb|6" "$work/pipe.scene|$work/thumb|6" \
            "$scene|$work/no-folder/thumb|1"; do
  IFS='|' read -r input output expected <<<"$case"
  rm -f "$work/thumb"
  thumbnail "$input" "$output" 128 2>"$work/thumb.err"
  status=$?
  [ "$status" -eq "$expected" ] && [ -s "$work/thumb.err" ] ||
    fail "thumbnail of $input into $output: status $status, expected $expected with a message"
  [ -e "$output" ] && fail "thumbnail of $input into $output writes a thumbnail"
done
rm -f "$work/pipe.scene"

# The screensaver description: every choice one switch, every bundled scene offered, each
# taken by the program.
/usr/bin/python3 - "$share/xscreensaver/config/smokedots.xml" "$source_dir/examples" "$program" <<'PY' ||
import glob, os, subprocess, sys
import xml.etree.ElementTree as ET
description, examples, program = sys.argv[1:]
hack = ET.parse(description).getroot()
problems = []
sets = [o.get("arg-set") for o in hack.iter("option")]
for arg in sets:
    if not arg or not arg.startswith("-") or " " in arg:
        problems.append(f"arg-set {arg!r} is not one switch")
scenes = sorted(os.path.basename(p)[:-6] for p in glob.glob(os.path.join(examples, "*.scene")))
if sets != [f"--scene={name}" for name in scenes]:
    problems.append(f"the choices {sets} are not the bundled scenes {scenes}")
speed = hack.find("number")
if speed is None or not speed.get("arg", "").startswith("-"):
    problems.append("no speed choice")
command = [hack.find("command").get("arg")]
for arg in sets:
    words = [arg] + speed.get("arg").replace("%", speed.get("low")).split()
    run = subprocess.run([program, "--display=none", "--frames=0", *words], capture_output=True,
                         stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        problems.append(f"{words}: status {run.returncode}: {run.stderr.decode()}")
for problem in problems:
    print("FAIL: " + problem)
sys.exit(bool(problems))
PY
  failures=$((failures + 1))

# add-to-xscreensaver against a fresh account and a used one, and files it must refuse.
add=$share/smokedots/add-to-xscreensaver
defaults=$source_dir/tests/e2e/xscreensaver/app-defaults
entries() {  # the programs list's entries, one a line
  /usr/bin/python3 - "$1" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
match = re.search(r"^\*?programs:((?:.*\\\n)*.*)$", text, re.M)
value = re.sub(r"\\\n", "", match.group(1)) if match else ""
print("\n".join(" ".join(e.split()) for e in value.split("\\n") if e.strip()))
PY
}
home=$work/home
mkdir "$home"
"$add" "$home/.xscreensaver" "$defaults" 2>"$work/add.err" || fail "a fresh account: $(cat "$work/add.err")"
[ "$(entries "$home/.xscreensaver")" = "$(entries "$defaults"; echo 'smokedots --root --scene=galaxy')" ] ||
  fail "a fresh account's list: $(entries "$home/.xscreensaver")"
cp "$home/.xscreensaver" "$work/first"
"$add" "$home/.xscreensaver" "$defaults" 2>"$work/add.err" || fail "a second run fails"
cmp -s "$home/.xscreensaver" "$work/first" || fail "a second run changes the file"
grep -q 'lists smokedots already' "$work/add.err" || fail "a second run: $(cat "$work/add.err")"

used=$home/used
cp "$source_dir/tests/e2e/xscreensaver/used" "$used"
chmod 600 "$used"
"$add" "$used" "$defaults" 2>"$work/add.err" || fail "a used file: $(cat "$work/add.err")"
[ "$(entries "$used")" = "$(entries "$source_dir/tests/e2e/xscreensaver/used"; echo 'smokedots --root --scene=galaxy')" ] ||
  fail "a used file's list: $(entries "$used")"
diff <(grep -v 'smokedots\|\\n' "$source_dir/tests/e2e/xscreensaver/used") <(grep -v 'smokedots\|\\n' "$used") >/dev/null ||
  fail "a used file's other lines changed"
[ "$(stat -c %a "$used")" = 600 ] || fail "a used file's permissions changed"
cp "$used" "$work/first"
"$add" "$used" "$defaults" 2>/dev/null && cmp -s "$used" "$work/first" || fail "a used file: a second run"

# A link to the file, as a dotfiles folder makes: the file it names gets the hack and
# keeps its permissions, and the link stays.
cp "$source_dir/tests/e2e/xscreensaver/used" "$home/dotfile"
chmod 600 "$home/dotfile"
ln -s "$home/dotfile" "$home/linked"
"$add" "$home/linked" "$defaults" 2>"$work/add.err" || fail "a link: $(cat "$work/add.err")"
[ -L "$home/linked" ] || fail "a link is replaced by a file"
[ "$(entries "$home/dotfile" | tail -n 1)" = 'smokedots --root --scene=galaxy' ] ||
  fail "a link: the file it names lacks the hack"
[ "$(stat -c %a "$home/dotfile")" = 600 ] || fail "a link: the file's permissions changed"

printf 'mode:\tone\nselected:\t3\n' >"$home/settings-only"
"$add" "$home/settings-only" "$defaults" 2>/dev/null || fail "a file without a list"
head -n 2 "$home/settings-only" | grep -qx 'selected:.3' || fail "a file without a list loses its lines"
[ "$(entries "$home/settings-only" | tail -n 1)" = 'smokedots --root --scene=galaxy' ] ||
  fail "a file without a list gets no list"
for bad in "two lists" "a list that never ends" "a folder"; do
  target=$home/bad
  rm -rf "$target"
  case $bad in
    "two lists") { cat "$source_dir/tests/e2e/xscreensaver/used"; printf 'programs: maze\n'; } >"$target" ;;
    "a list that never ends") printf 'programs:\t\\\n\t\tmaze --root \\n\\\n' >"$target" ;;
    "a folder") mkdir "$target" ;;
  esac
  [ -d "$target" ] || cp "$target" "$work/before"
  "$add" "$target" "$defaults" 2>"$work/add.err"
  status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/add.err")" -eq 1 ] || fail "$bad: status $status, $(cat "$work/add.err")"
  [ -d "$target" ] || cmp -s "$target" "$work/before" || fail "$bad: the file changed"
  [ "$(ls "$home" | grep -c '^bad\.')" -eq 0 ] || fail "$bad: a temporary file is left"
done

# A bundled scene whose name would need quoting in a desktop entry, a screensaver choice
# or a command line stops the configuration with a line naming it; one with '_', which
# no desktop action may hold, gets an action with '-' instead, unless another scene's
# has that name already. Names a row adds are separated by '/'.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  for case in 'my scene|refused' 'a;b|refused' 'x%f|refused' '$(id)|refused' 'quo"te|refused' \
              'my_scene|taken' 'one-two/one_two|refused'; do
    IFS='|' read -r names expected <<<"$case"
    copy=$work/source
    rm -rf "$copy"
    mkdir -p "$copy"
    git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 tar -cf -) | tar -xf - -C "$copy"
    IFS=/ read -ra added <<<"$names"
    for name in "${added[@]}"; do cp "$source_dir/examples/galaxy.scene" "$copy/examples/$name.scene"; done
    name=${added[-1]}
    if cmake -S "$copy" -B "$copy/build" >"$work/configure.log" 2>&1; then
      [ "$expected" = taken ] || fail "bundled scenes named '$names' are taken"
      desktop-file-validate "$copy/build/smokedots.desktop" >"$work/validate.txt" 2>&1 ||
        fail "a bundled scene named '$names': $(cat "$work/validate.txt")"
    elif [ "$expected" = taken ]; then
      fail "a bundled scene named '$names' is refused: $(grep -A2 'CMake Error' "$work/configure.log")"
    else
      grep -qF "examples/${name%%;*}" "$work/configure.log" ||
        fail "a bundled scene named '$names': $(grep -A2 'CMake Error' "$work/configure.log")"
    fi
  done
fi

[ "$failures" -eq 0 ] || exit 1
echo "desktop files: all checks passed"
