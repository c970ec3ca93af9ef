#!/usr/bin/env bash
# Scenes by name from the build folder: the user's folder ($XDG_DATA_HOME, else
# ~/.local/share) is searched before the bundled scenes and --list-scenes says where each
# comes from; a name a small edit away from a scene's gets "did you mean"; the bash
# completion offers the scenes of both folders, images and text files after --picture=N,
# and never runs what a file name holds (a scene called $(id>pwned).scene).
# Usage: scene_names.sh PROGRAM SOURCE_DIR
set -u
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scenes=$work/data/smokedots/scenes
mkdir -p "$scenes" "$work/here"
printf '# mine: my own little scene\nir 005\n' >"$scenes/mine.scene"
printf '# galaxy: not the bundled one\nir 007\n' >"$scenes/galaxy.scene"
printf '# pwned\nir 001\n' >"$scenes/\$(id>pwned).scene"
printf '# caf\xe9 \xc2\x9b31m cr\xc3\xa8me\nir 001\n' >"$scenes/latin.scene"
export XDG_DATA_HOME=$work/data HOME=$work/home
cd "$work/here" || exit 1

# --list-scenes: name, where it comes from, description.
"$program" --list-scenes >list.out 2>list.err || fail "--list-scenes: status $?"
[ -s list.err ] && fail "--list-scenes wrote on standard error: $(cat list.err)"
# Bytes outside well-formed UTF-8 (and C1 controls) are escaped in the description as in
# the name.
for expected in '^mine +yours +my own little scene$' '^galaxy +yours, hides bundled +not the bundled one$' \
    '^tumble +bundled +[a-z]' '^latin +yours +caf\\xe9 \\xc2\\x9b31m crème$'; do
  grep -qE "$expected" list.out || fail "--list-scenes has no line /$expected/: $(cat list.out)"
done

# What a name opens and what a mistyped one says: NAME STATUS STDOUT-LINE STDERR-LINE.
while IFS='|' read -r name status out err; do
  "$program" --display=none --fps=0 --frames=1 "$name" </dev/null >run.out 2>run.err
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: status $got, expected $status"
  [ -z "$out" ] || grep -qF -- "$out" run.out || fail "$name: no '$out' on standard output"
  [ -z "$err" ] || grep -qxF -- "$err" run.err || fail "$name: standard error: $(cat run.err)"
done <<'TABLE'
mine|0|Roll  increment :5|
galaxy|0|Roll  increment :7|
tumble|0|Press any key to begin.|
mien|6||smokedots: cannot open script 'mien': No such file or directory; did you mean 'mine'?
galxy|6||smokedots: cannot open script 'galxy': No such file or directory; did you mean 'galaxy'?
Tumble.scene|6||smokedots: cannot open script 'Tumble.scene': No such file or directory; did you mean 'tumble'?
zzzz|6||smokedots: cannot open script 'zzzz': No such file or directory
TABLE
# --check gives a mistyped name as any script that cannot be opened, the hint in its error,
# in text (then the count) and in JSON (nothing on standard error).
"$program" --check galxy >check.out 2>check.err
[ $? -eq 6 ] || fail "--check galxy: status is not 6"
printf '%s\n' "smokedots: error: cannot open script 'galxy': No such file or directory; did you mean 'galaxy'?" \
  "0 warnings, 1 error" | cmp -s - check.err || fail "--check galxy: $(cat check.err)"
"$program" --check --format=json galxy >check.out 2>check.err
[ $? -eq 6 ] || fail "--check --format=json galxy: status is not 6"
[ -s check.err ] && fail "--check --format=json galxy wrote on standard error: $(cat check.err)"
/usr/bin/python3 -c '
import json, sys
document = json.load(open(sys.argv[1]))
(error,) = document["diagnostics"]
assert error["severity"] == "error" and document["errors"] == 1, document
assert error["message"].endswith("; did you mean '"'"'galaxy'"'"'?"), error
' check.out || fail "--check --format=json galxy: $(cat check.out)"

# The completion, run as bash runs it on TAB.
touch drawing.png DRAWING.PNG notes.txt other.c '$(touch pwned-too).scene'
mkdir folder
complete_line() {
  bash --norc --noprofile -c '
    source "$1"; PATH=$2:$PATH
    COMP_LINE=$3; COMP_POINT=${#3}; read -ra COMP_WORDS <<<"$3"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _smokedots; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$source_dir/tools/completion/smokedots.bash" "$(dirname "$program")" "$1" 2>&1 | sort
}
expect_completion() {  # LINE REPLY...: the replies, in sorted order
  local line=$1
  shift
  local got
  got=$(complete_line "$line")
  [ "$got" = "$(printf '%s\n' "$@" | sort)" ] || fail "completing '$line': $(echo "$got" | tr '\n' ' ')"
}
expect_completion 'smokedots mi' mine
expect_completion 'smokedots ga' galaxy
expect_completion 'smokedots --scene=ga' galaxy
expect_completion 'smokedots --picture=1 ' DRAWING.PNG drawing.png folder notes.txt
expect_completion 'smokedots --picture 2 d' drawing.png
expect_completion 'smokedots $' '$(id>pwned)' '$(touch pwned-too).scene'
all=$(complete_line 'smokedots ')
for reply in mine galaxy tumble folder '$(id>pwned)' '$(touch pwned-too).scene'; do
  grep -qxF -- "$reply" <<<"$all" || fail "completing a script does not offer $reply"
done
grep -qx 'other.c' <<<"$all" && fail "completing a script offers other.c"
[ -e pwned ] || [ -e pwned-too ] && fail "completing ran a command found in a file name"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
