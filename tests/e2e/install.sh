#!/usr/bin/env bash
# The installed program: cmake --install into a temporary root, then from there a bundled
# scene run by name, --list-scenes, the manual page rendered by man and the bash
# completion. A headless show needs neither SDL2 nor libhwy, and a program whose window
# module is missing falls back to no window, saying why.
# Usage: install.sh PROGRAM SOURCE_DIR (PROGRAM in its build folder).
set -u
program=$1
source_dir=$2
build_dir=$(dirname "$program")

work=$(mktemp -d)
# The user's own scene folder stays out of what is checked here.
export XDG_DATA_HOME="$work/no-data"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
before_report() {
  local text
  text=$(cat "$1")
  printf '%s' "${text%%Frames per second*}"
}

root=$work/root
if ! DESTDIR=$root cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
installed=$root/usr/bin/smokedots
for file in usr/bin/smokedots usr/share/smokedots/scenes/galaxy.scene \
            usr/share/doc/smokedots/README.md usr/share/man/man1/smokedots.1.gz \
            usr/share/bash-completion/completions/smokedots \
            usr/share/vim/vimfiles/syntax/scene.vim usr/share/vim/vimfiles/ftdetect/scene.vim \
            usr/share/nvim/site/syntax/scene.vim usr/share/nvim/site/ftdetect/scene.vim \
            usr/share/xscreensaver/config/smokedots.xml; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
[ "$(readlink -f "$root/usr/libexec/xscreensaver/smokedots")" = "$installed" ] ||
  fail "the screensaver hack does not lead to the program"
find "$root" -name libsmokedots-window.so | grep -q . || fail "the window module is not installed"

# A bundled scene by name, from another folder: the same text as the scene's own file.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$installed" galaxy --display=none --fps=0 --frames=10 </dev/null \
  >"$work/named.out" 2>"$work/named.err")
status=$?
[ "$status" -eq 0 ] || fail "smokedots galaxy: status $status: $(cat "$work/named.err")"
"$program" --display=none --fps=0 --frames=10 "$source_dir/examples/galaxy.scene" </dev/null \
  >"$work/path.out" 2>/dev/null
[ "$(before_report "$work/named.out")" = "$(before_report "$work/path.out")" ] ||
  fail "smokedots galaxy does not print what examples/galaxy.scene prints"
grep -q 'Frames per second' "$work/named.out" || fail "smokedots galaxy: no report"
(cd "$work/elsewhere" && "$installed" galaxy.scene --display=none --frames=0 </dev/null \
  >/dev/null 2>&1) || fail "smokedots galaxy.scene does not run the bundled scene"

# A file in the current folder wins over a bundled scene of the same name; a name that is
# neither is reported as a script that cannot be opened.
printf 'ir 007\n' >"$work/elsewhere/galaxy"
(cd "$work/elsewhere" && "$installed" galaxy --display=none --frames=0 </dev/null \
  >"$work/local.out" 2>/dev/null)
grep -q '^Roll  increment :7' "$work/local.out" || fail "the file galaxy in the current folder was not read"
(cd "$work/elsewhere" && "$installed" nosuchscene --display=none </dev/null \
  >"$work/missing.out" 2>"$work/missing.err")
status=$?
[ "$status" -eq 6 ] || fail "a name that is no scene: status $status, expected 6"
grep -q "cannot open script 'nosuchscene'" "$work/missing.err" ||
  fail "a name that is no scene: $(cat "$work/missing.err")"

# A bundled scene named by its name is the script too: an output file that is a link to
# it is refused, and the installed scene stays as it is.
bundled=$root/usr/share/smokedots/scenes/galaxy.scene
cp "$bundled" "$work/galaxy.before"
mkdir "$work/recording"
ln -s "$bundled" "$work/recording/rec.gif"
(cd "$work/recording" && "$installed" --display=none --fps=0 --frames=3 --record=rec.gif galaxy \
  </dev/null >/dev/null 2>"$work/record.err")
status=$?
[ "$status" -eq 2 ] && grep -q "cannot write the recording 'rec.gif': it is the script" \
  "$work/record.err" || fail "a recording onto the bundled scene: status $status, $(cat "$work/record.err")"
cmp -s "$bundled" "$work/galaxy.before" || fail "the bundled scene was overwritten"

# --list-scenes: every bundled scene, each with a description.
"$installed" --list-scenes >"$work/list.out" 2>"$work/list.err" || fail "--list-scenes failed"
for scene in "$source_dir"/examples/*.scene; do
  name=$(basename "$scene" .scene)
  grep -qE "^$name +[a-zA-Z]" "$work/list.out" || fail "--list-scenes does not describe $name"
done
[ "$(wc -l <"$work/list.out")" -eq "$(ls "$source_dir"/examples/*.scene | wc -l)" ] ||
  fail "--list-scenes lists $(wc -l <"$work/list.out") lines"
[ -s "$work/list.err" ] && fail "--list-scenes wrote on standard error: $(cat "$work/list.err")"

# The manual page renders, and names every option that --help lists.
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$root/usr/share/man/man1/smokedots.1.gz" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man -l smokedots.1: $(cat "$work/man.err")"
  grep -q '^NAME' "$work/man.txt" || fail "the manual page has no NAME section"
  grep -q 'EXIT STATUS' "$work/man.txt" || fail "the manual page has no EXIT STATUS section"
  for option in $("$program" --help | sed -n 's/^  \(-[[:alnum:]], \)\{0,1\}\(--[a-z-]*\).*/\2/p'); do
    grep -qF -- "$option" "$work/man.txt" || fail "the manual page does not describe $option"
  done
fi

# The completion loads in bash and completes options, values and scene names.
complete_line() {
  bash --norc --noprofile -c '
    source "$1"; PATH=$2:$PATH
    COMP_LINE=$3; COMP_POINT=${#3}; read -ra COMP_WORDS <<<"$3"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _smokedots; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$root/usr/share/bash-completion/completions/smokedots" "$root/usr/bin" "$1" 2>&1
}
[ "$(complete_line 'smokedots gal')" = galaxy ] || fail "completing 'gal': $(complete_line 'smokedots gal')"
complete_line 'smokedots --list' | grep -qx -- --list-scenes || fail "completing '--list'"
# Values: the line typed, then the replies (as bash gets them when it splits at '=').
while IFS='|' read -r typed expected; do
  got=$(complete_line "smokedots $typed" | tr '\n' ' ')
  [ "$got" = "$expected" ] || fail "completing '$typed': '$got', expected '$expected'"
done <<'CASES'
--display=te|terminal 
--color=a|auto always 
--format=|text json 
--no-warn=fi|field 
--no-warn=field,picture-r|field,picture-rows 
--no-warn=zz| 
CASES

# A headless show loads neither SDL2 nor libhwy; a window loads SDL2 from the module.
LD_DEBUG=libs "$installed" galaxy --display=none --frames=1 </dev/null >/dev/null 2>"$work/libs.log"
grep -q 'calling init:' "$work/libs.log" || echo "note: LD_DEBUG gives no output here; library check skipped"
if grep -qE 'calling init: .*(libSDL2|libhwy)' "$work/libs.log"; then
  fail "a headless show loads $(grep -oE '(libSDL2|libhwy)[^ ]*' "$work/libs.log" | sort -u | tr '\n' ' ')"
fi

# The installed program finds its window module: a window opens under a virtual X server.
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  if [ -s "$work/display" ]; then
    DISPLAY=:$(cat "$work/display") "$installed" galaxy --frames=3 --fps=0 </dev/null \
      >"$work/window.out" 2>"$work/window.err"
    status=$?
    [ "$status" -eq 0 ] || fail "the installed window: status $status"
    [ -s "$work/window.err" ] && fail "the installed window: $(cat "$work/window.err")"
  else
    echo "note: Xvfb did not start; the installed window is not checked"
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
fi

# Without its window module the program says why no window opens and runs without one.
mkdir -p "$work/alone/bin"
cp "$installed" "$work/alone/bin/"
DISPLAY=:0 "$work/alone/bin/smokedots" --frames=2 --fps=0 "$source_dir/examples/galaxy.scene" \
  </dev/null >"$work/alone.out" 2>"$work/alone.err"
status=$?
[ "$status" -eq 0 ] || fail "without the window module: status $status"
grep -q 'no window can be opened (cannot load the window module: .*libsmokedots-window.so' \
  "$work/alone.err" || fail "without the window module: $(cat "$work/alone.err")"
[ "$(wc -l <"$work/alone.err")" -eq 1 ] || fail "without the window module: more than one line"

# Nor does it find bundled scenes: --list-scenes says so with status 1.
"$work/alone/bin/smokedots" --list-scenes >"$work/none.out" 2>"$work/none.err"
status=$?
[ "$status" -eq 1 ] || fail "--list-scenes without scenes: status $status, expected 1"
[ -s "$work/none.out" ] && fail "--list-scenes without scenes wrote on standard output"
grep -q '^smokedots: no bundled scenes were found' "$work/none.err" ||
  fail "--list-scenes without scenes: $(cat "$work/none.err")"

# A damaged window module (cut short, empty, not a shared object) gives the ordinary line
# and the show runs without a window; no crash. Control bytes in the program's folder are
# escaped in that line and in --list-scenes' one.
module=$(find "$root" -name libsmokedots-window.so | head -n 1)
module_from_bin=../${module#"$root"/usr/}
damaged=$work/$'da\x1b[31mma\nged'
mkdir -p "$damaged/bin" "$(dirname "$damaged/bin/$module_from_bin")"
cp "$installed" "$damaged/bin/"
for cut in 20000 4096 100 0 text; do
  if [ "$cut" = text ]; then
    echo 'not a module' >"$damaged/bin/$module_from_bin"
  else
    head -c "$cut" "$module" >"$damaged/bin/$module_from_bin"
  fi
  DISPLAY=:0 "$damaged/bin/smokedots" --frames=2 --fps=0 "$source_dir/examples/galaxy.scene" \
    </dev/null >"$work/damaged.out" 2>"$work/damaged.err"
  status=$?
  [ "$status" -eq 0 ] || fail "a module of $cut bytes: status $status"
  grep -q "no window can be opened (cannot load the window module: .*da\\\\x1b\[31mma\\\\nged/.*libsmokedots-window.so: .*); running without a display" \
    "$work/damaged.err" && [ "$(wc -l <"$work/damaged.err")" -eq 1 ] ||
    fail "a module of $cut bytes: $(cat -v "$work/damaged.err")"
  grep -q 'Frames per second' "$work/damaged.out" || fail "a module of $cut bytes: no report"
done
mkdir -p "$damaged/share/smokedots/scenes"
"$damaged/bin/smokedots" --list-scenes >/dev/null 2>"$work/none.err"
grep -q "^smokedots: no bundled scenes were found in '.*da\\\\x1b\[31mma\\\\nged/.*'\$" "$work/none.err" &&
  [ "$(wc -l <"$work/none.err")" -eq 1 ] ||
  fail "--list-scenes without scenes, control bytes in the folder: $(cat -v "$work/none.err")"

[ "$failures" -eq 0 ] || exit 1
echo "install: all checks passed"
