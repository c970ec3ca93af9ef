#!/usr/bin/env bash
# Output files that no link can redirect: the screenshot, the recording and the
# --screenshot-at files are resolved once, before the show, and put in place only while
# their names still hold what was checked. A link or another file put at the name during
# the show (by the user, or by another user in a shared sticky folder) is never written
# through nor replaced: the status is 1 and one line says so. Before the show, every file
# the run will write is checked against the script, standard output and each other.
# Usage: output_links.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$1
source_dir=$2
scene=$source_dir/tests/e2e/display_fixture.scene

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
leftovers() { ls -A "$1" | grep '^\.smokedots-' || true; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

# Starts a paced show of about 1.5 s in the background writing OPTION=FOLDER/NAME, waits
# until the show has begun (the output files were checked), then runs the planting
# command, and waits for the show: its status in $status, its stderr in $work/err.txt.
show_with_plant() {
  local option=$1 path=$2
  shift 2
  : >"$work/out.txt"
  "$program" --display=none --fps=70 --frames=105 "$option=$path" "$scene" </dev/null \
    >"$work/out.txt" 2>"$work/err.txt" &
  local pid=$!
  for _ in $(seq 1 200); do
    grep -q 'Press any key' "$work/out.txt" && break
    sleep 0.02
  done
  "$@"
  status=0
  wait "$pid" || status=$?
}

# --- A name that changes during the show: planted link, planted file; the victim stays.
# name option kind: kind "link" plants a link to the victim, "file" another regular file;
# "existing" puts a regular file at the name before the show.
row=0
while read -r name option kind; do
  row=$((row + 1))
  dir=$work/during-$row
  mkdir "$dir"
  echo victim >"$dir/victim.txt"
  [ "$kind" = existing-link ] && echo earlier >"$dir/$name"
  case $kind in
    link | existing-link) plant=(ln -sfn "$dir/victim.txt" "$dir/$name") ;;
    file) plant=(sh -c "echo other >'$dir/$name'") ;;
  esac
  show_with_plant "$option" "$dir/$name" "${plant[@]}"
  [ "$status" = 1 ] || fail "$name ($kind planted during the show): status $status"
  grep -q "cannot write the .* '$dir/$name': .*during the show" "$work/err.txt" &&
    [ "$(wc -l <"$work/err.txt")" = 1 ] || fail "$name ($kind planted): $(cat "$work/err.txt")"
  grep -q 'Frames per second' "$work/out.txt" || fail "$name ($kind planted): no report"
  [ "$(head -c 6 "$dir/victim.txt")" = victim ] || fail "$name ($kind planted): the victim changed"
  if [ "$kind" = file ]; then
    [ "$(cat "$dir/$name")" = other ] || fail "$name: the planted file was replaced"
  else
    [ -L "$dir/$name" ] || fail "$name: the planted link was replaced"
  fi
  [ -z "$(leftovers "$dir")" ] || fail "$name ($kind planted): left $(leftovers "$dir")"
done <<'EOF'
shot.png --screenshot link
rec.gif --record link
rec.mp4 --record link
shot.png --screenshot file
shot.png --screenshot existing-link
EOF

# --- Another user in a shared sticky folder (mkdir -m 1777), as nobody: a link planted
# before the show is refused at the start, one planted during it at the commit.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 711 "$work"
  shared=$work/shared
  mkdir -m 1777 "$shared"
  echo mine >"$work/mine.txt"
  as_nobody ln -s "$work/mine.txt" "$shared/before.png"
  status=0
  "$program" --display=none --fps=0 --frames=2 --screenshot="$shared/before.png" "$scene" \
    </dev/null >/dev/null 2>"$work/err.txt" || status=$?
  [ "$status" = 2 ] && grep -q 'another user put in a shared folder' "$work/err.txt" ||
    fail "a link of another user before the show: status $status, $(cat "$work/err.txt")"
  show_with_plant --record "$shared/during.gif" as_nobody ln -s "$work/mine.txt" \
    "$shared/during.gif"
  [ "$status" = 1 ] && grep -q 'symbolic link during the show' "$work/err.txt" ||
    fail "a link of another user during the show: status $status, $(cat "$work/err.txt")"
  [ "$(head -c 4 "$work/mine.txt")" = mine ] || fail "the user's file behind another's link changed"
  [ -z "$(leftovers "$shared")" ] || fail "shared folder: left $(leftovers "$shared")"
  # The user's own link in the shared folder is followed, as before.
  ln -s "$work/mine-out.png" "$shared/own.png"
  "$program" --display=none --fps=0 --frames=2 --screenshot="$shared/own.png" "$scene" \
    </dev/null >/dev/null 2>&1 || fail "the user's own link in a shared folder"
  [ -s "$work/mine-out.png" ] && [ -L "$shared/own.png" ] ||
    fail "the user's own link: not written through"
else
  echo "note: the cases of another user are skipped (they need root and setpriv)"
fi

# --- Refused before the show (status 2, one line, nothing written): every file the run
# will write against the script, standard output, devices and each other.
dir=$work/before
mkdir "$dir"
cp "$scene" "$dir/script.scene"
cp "$scene" "$dir/out-10.png"
ln -s script.scene "$dir/shot-5.png"
ln -s /dev/null "$dir/device.png"
: >"$dir/stdout.png"
# name | arguments (eval'd) | stdout redirection | message
while IFS='|' read -r name arguments redirect message; do
  status=0
  eval "set -- $arguments"
  "$program" --display=none --fps=0 --frames=12 "$@" </dev/null >"$redirect" \
    2>"$work/err.txt" || status=$?
  [ "$status" = 2 ] && grep -qF -- "$message" "$work/err.txt" &&
    [ "$(wc -l <"$work/err.txt")" = 1 ] || fail "$name: status $status, $(cat "$work/err.txt")"
done <<EOF
--screenshot-at file a link to the script|--screenshot=$dir/shot.png --screenshot-at=5 $dir/script.scene|/dev/null|'$dir/shot-5.png': it is the script
the script named as a --screenshot-at file|--screenshot=$dir/out.png --screenshot-at=10 $dir/out-10.png|/dev/null|'$dir/out-10.png': it is the script
--screenshot-at beside a device|--screenshot=$dir/device.png --screenshot-at=3 $dir/script.scene|/dev/null|a device or a pipe has no neighbours
recording into standard output|--record=/dev/stdout $dir/script.scene|$work/stdout.gif|'/dev/stdout': it is standard output
screenshot onto the file that is standard output|--screenshot=$dir/stdout.png $dir/script.scene|$dir/stdout.png|'$dir/stdout.png': it is standard output
EOF
[ ! -e "$dir/device-3.png" ] || fail "a --screenshot-at file was made beside a device"
cmp -s "$dir/script.scene" "$scene" || fail "the script changed"
cmp -s "$dir/out-10.png" "$scene" || fail "the script named out-10.png changed"
# The null device takes both the text and a recording: nothing mixes there.
"$program" --display=none --fps=0 --frames=3 --record=/dev/null "$scene" </dev/null \
  >/dev/null 2>"$work/err.txt" || fail "--record=/dev/null with the text in /dev/null"

# --- The extension's case is kept: Shot.PNG gives Shot-2.PNG.
dir=$work/case
mkdir "$dir"
"$program" --display=none --fps=0 --frames=3 --screenshot="$dir/Shot.PNG" --screenshot-at=2 \
  "$scene" </dev/null >/dev/null 2>"$work/err.txt" || fail "Shot.PNG: $(cat "$work/err.txt")"
[ -s "$dir/Shot-2.PNG" ] && [ -s "$dir/Shot.PNG" ] || fail "Shot.PNG: wrote $(ls "$dir")"

# --- A temporary file of a crashed run (the user's own, its process gone) goes at the next
# commit in its folder; one of a running process, or of another user, stays.
dir=$work/stale
mkdir "$dir"
dead=$(sh -c 'echo $$')
: >"$dir/.smokedots-$dead-0a1b2c"
: >"$dir/.smokedots-$$-0a1b2c"
"$program" --display=none --fps=0 --frames=2 --screenshot="$dir/shot.png" "$scene" \
  </dev/null >/dev/null 2>&1 || fail "stale temporary: the screenshot"
[ ! -e "$dir/.smokedots-$dead-0a1b2c" ] || fail "a crashed run's temporary file stays"
[ -e "$dir/.smokedots-$$-0a1b2c" ] || fail "a running process's temporary file was removed"
if [ "$(id -u)" = 0 ]; then
  : >"$dir/.smokedots-$dead-0a1b2d"
  chown 65534 "$dir/.smokedots-$dead-0a1b2d"
  "$program" --display=none --fps=0 --frames=2 --screenshot="$dir/shot.png" "$scene" \
    </dev/null >/dev/null 2>&1
  [ -e "$dir/.smokedots-$dead-0a1b2d" ] || fail "another user's temporary file was removed"
fi

[ "$failures" = 0 ] || exit 1
echo "output links: ok"
