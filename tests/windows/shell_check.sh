#!/usr/bin/env bash
# The window, the screensaver and the installer of the Windows build, under Wine on a
# private X server: the window's text screen at the prompt, a key starting and ending the
# show, the report; the screensaver full screen ending on a key or a mouse move, drawn
# into a preview window, and its settings dialog saving a choice the show then uses; the
# installer installing and removing everything. One case a line in the table at the end.
# Usage: shell_check.sh FOLDER MSI COUNTS
#   FOLDER: the zip's folder (smokedots.exe, smokedotsw.exe, smokedots.scr, scenes/);
#   MSI: the installer; COUNTS: the file that gets "PASSED FAILED".
# Runs inside tools/windows-check.sh, on its X server and in its Wine prefix (DISPLAY and
# WINEPREFIX set, wineboot done).
set -u
folder=$(realpath "$1")
msi=$(realpath "$2")
counts=$3
source_dir=$(realpath "$(dirname "$0")/../..")

work=$(mktemp -d)
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  tmux -S "$work/tmux" kill-server 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; return 1; }

# shellcheck source=../e2e/lib/xvfb.sh
. "$source_dir/tests/e2e/lib/xvfb.sh"
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "shell_check: DISPLAY and WINEPREFIX must name the X server and the Wine prefix" >&2
  exit 1
fi
# The Windows build asks SDL for its own video driver, not the X one the e2e helpers name.
unset SDL_VIDEODRIVER
screen=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"

# saturation FILE: the largest colour saturation in the picture, 0 (grey) to 1.
saturation() { /usr/bin/convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
window_shot() { xwd -silent -id "$1" | /usr/bin/convert xwd:- "$2"; }
# wait_for_colour WINDOW: up to 20 s for the window to show a coloured picture.
wait_for_colour() {
  for _ in $(seq 40); do
    window_shot "$1" "$work/shot.png" 2>/dev/null &&
      above "$(saturation "$work/shot.png")" 0.3 && return 0
    sleep 0.5
  done
  return 1
}
# wait_for_grey_text WINDOW: up to 20 s for the window to show the text screen: light grey
# on black, without colour (the Linux tests read its cells; at this size they are too
# small to read back).
wait_for_grey_text() {
  for _ in $(seq 40); do
    window_shot "$1" "$work/text.png" 2>/dev/null &&
      above "$(/usr/bin/convert "$work/text.png" -colorspace Gray -format '%[fx:maxima]' info:)" 0.5 &&
      ! above "$(saturation "$work/text.png")" 0.1 && return 0
    sleep 0.5
  done
  return 1
}

# The console program at its prompt in a terminal: the window shows the terminal's text; a
# key in the window starts the show (colours), the next ends it: the report, status 0.
case_window_prompt_show_report() {
  rm -f "$work/status"
  tmux -S "$work/tmux" new-session -d -s t -x 80 -y 25 \
    "cd '$folder' && wine smokedots.exe --scale=1 galaxy 2>'$work/err'; echo \"status \$?\" >'$work/status'; sleep 60"
  local window
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "no window at the prompt"; return 1; }
  for _ in $(seq 100); do
    tmux -S "$work/tmux" capture-pane -p -t t | tr -d '\r' >"$work/terminal.txt"
    grep -q 'Press any key to begin.' "$work/terminal.txt" && break
    sleep 0.2
  done
  grep -q 'Press any key to begin.' "$work/terminal.txt" || { fail "no prompt in the console"; return 1; }
  wait_for_grey_text "$window" || { fail "the window does not show the prompt"; return 1; }
  press "$window" space
  wait_for_colour "$window" || { fail "a key in the window did not start the show"; return 1; }
  press "$window" space
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.2; done
  grep -qx 'status 0' "$work/status" || { fail "status after the key: $(cat "$work/status" 2>/dev/null)"; return 1; }
  tmux -S "$work/tmux" capture-pane -p -t t | grep -q 'Frames per second' ||
    { fail "no report in the console"; return 1; }
  tmux -S "$work/tmux" kill-server
}

# The window program without a console (from Explorer): the show starts at once, a key
# ends it, the report stays in the window until the next key; status 0.
case_window_without_console() {
  (cd "$folder" && exec wine smokedotsw.exe --scale=1 galaxy >"$work/out" 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "no window"; return 1; }
  wait_for_colour "$window" || { fail "the show did not start at once"; return 1; }
  press "$window" space
  sleep 1
  kill -0 "$show_pid" 2>/dev/null || { fail "the window did not keep the report"; return 1; }
  wait_for_grey_text "$window" || { fail "no report on the text screen after the show"; return 1; }
  press_until_exit "$window" space "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "status $status after the report's key"; return 1; }
}

# The small launcher that starts a program as Explorer does (no standard output), built
# once for the cases that need it.
launcher() {
  [ -x "$work/launch.exe" ] || x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/launch.exe" \
    "$source_dir/tests/windows/launch_without_output.cpp" || { fail "the launcher did not build"; return 1; }
}

# Started as Explorer starts it, without any standard output: the show is no failure
# for having nowhere to write its text (status 0, not 1).
case_window_without_output() {
  launcher || return 1
  (cd "$folder" && exec wine "$work/launch.exe" "smokedotsw.exe --fps=0 --frames=70 galaxy" \
    </dev/null >/dev/null 2>"$work/err") &
  show_pid=$!
  wait_exit "$show_pid" 30
  show_pid=
  [ "$status" = 0 ] || { fail "status $status"; return 1; }
}

# Double-clicked in Explorer, with no scene named: the bundled galaxy, not an error.
case_window_double_clicked() {
  launcher || return 1
  (cd "$folder" && exec wine "$work/launch.exe" "smokedotsw.exe" </dev/null >/dev/null 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "no window showing galaxy"; return 1; }
  wait_for_colour "$window" || { fail "the show did not start at once"; return 1; }
  press_until_exit "$window" space "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "status $status, expected 0"; return 1; }
}

# Started as Explorer starts it, an error before the show (a scene that is not there) is
# not lost with standard error: the window shows it, its title says how it goes away, and
# a key ends the program with the error's status.
case_window_error_without_console() {
  launcher || return 1
  (cd "$folder" && exec wine "$work/launch.exe" "smokedotsw.exe --scale=1 missing.scene" \
    </dev/null >/dev/null 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - missing.scene .press any key to close.')
  [ -n "$window" ] || { fail "no window holding the error"; return 1; }
  wait_for_grey_text "$window" || { fail "the window does not show the error"; return 1; }
  press_until_exit "$window" space "$show_pid" 10
  show_pid=
  [ "$status" = 6 ] || { fail "status $status after the key, expected 6"; return 1; }
}

# F11 and Alt+Enter switch the window to full screen and back, the show going on.
case_window_fullscreen_keys() {
  (cd "$folder" && exec wine smokedotsw.exe --scale=1 galaxy >/dev/null 2>"$work/err") &
  show_pid=$!
  local window x y
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "no window"; return 1; }
  wait_for_colour "$window" || { fail "the show did not start"; return 1; }
  read -r x y _ _ < <(geometry "$window")
  local key
  for key in F11 alt+Return; do
    press "$window" "$key"
    wait_for_geometry "$window" "0 0 $screen" || { fail "$key: not full screen"; return 1; }
    press "$window" "$key"
    wait_for_geometry "$window" "$x $y 320 240" || { fail "$key: not back in the window"; return 1; }
  done
  kill -0 "$show_pid" 2>/dev/null || { fail "the switches ended the show"; return 1; }
  press_until_exit "$window" space "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "status $status"; return 1; }
}

# The close button ends the show, and the program without waiting on the report: status 0.
case_window_close_button() {
  x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/close_window.exe" \
    "$source_dir/tests/windows/close_window.cpp" || { fail "the closing program did not build"; return 1; }
  (cd "$folder" && exec wine smokedotsw.exe --scale=1 galaxy >/dev/null 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "no window"; return 1; }
  wait_for_colour "$window" || { fail "the show did not start"; return 1; }
  wine "$work/close_window.exe" 'smokedots - galaxy' || { fail "no window to close"; return 1; }
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "status $status after the close button"; return 1; }
}

# screensaver_show WAY: /s covers the screen and ends on a key or on a mouse move.
screensaver_show() {
  xdotool mousemove 200 200
  (cd "$folder" && exec wine smokedots.scr /s >/dev/null 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - ')
  [ -n "$window" ] || { fail "no screensaver window"; return 1; }
  wait_for_colour "$window" || { fail "the screensaver shows no show"; return 1; }
  wait_for_geometry "$window" "0 0 $screen" || { fail "the screensaver does not cover the screen"; return 1; }
  xdotool mousemove 202 201  # within the slack: the show goes on
  sleep 1
  kill -0 "$show_pid" 2>/dev/null || { fail "a small mouse move ended the screensaver"; return 1; }
  if [ "$1" = key ]; then
    press "$window" Shift_L  # any key, a modifier alone too
  else
    xdotool mousemove 240 230
  fi
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "status $status after the $1"; return 1; }
}
# A screensaver whose window cannot open (SDL asked for a driver it has not) ends at once
# with one line and status 1, rather than run unseen.
case_screensaver_without_window() {
  (cd "$folder" && SDL_VIDEODRIVER=nonesuch exec wine smokedots.scr /s >/dev/null 2>"$work/err") &
  show_pid=$!
  wait_exit "$show_pid" 20
  show_pid=
  [ "$status" = 1 ] || { fail "status $status, expected 1"; return 1; }
  [ "$(tr -d '\r' <"$work/err")" = "smokedots: no window can be opened (nonesuch not available)" ] ||
    { fail "not the one line expected"; return 1; }
  : >"$work/err"
}
case_screensaver_ends_on_key() { screensaver_show key; }
case_screensaver_ends_on_mouse() { screensaver_show mouse; }

# /p HWND: the show drawn into a window made by another program, until it is closed.
case_screensaver_preview() {
  x86_64-w64-mingw32-g++-posix -O2 -static -mwindows -o "$work/preview_host.exe" \
    "$source_dir/tests/windows/preview_host.cpp" || { fail "the preview host did not build"; return 1; }
  rm -f "$work/handle"
  wine "$work/preview_host.exe" "$(winepath -w "$work/handle")" "$(winepath -w "$folder/smokedots.scr")" &
  show_pid=$!
  local window
  window=$(find_window 'preview host')
  [ -n "$window" ] || { fail "no preview host"; return 1; }
  wait_for_colour "$window" || { fail "the preview window shows no show"; return 1; }
  press "$window" Escape
  wait_exit "$show_pid" 20
  show_pid=
  [ "$status" = 0 ] || { fail "the preview ended with status $status"; return 1; }
}

# /c: the dialog saves a choice (the second scene, the fastest speed) that /s then uses;
# a scene gone since gives the default one.
case_screensaver_settings() {
  rm -f "$appdata/smokedots/screensaver.ini"
  (cd "$folder" && exec wine smokedots.scr /c >/dev/null 2>"$work/err") &
  show_pid=$!
  local dialog
  dialog=$(find_window 'smokedots screensaver settings')
  [ -n "$dialog" ] || { fail "no settings dialog"; return 1; }
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  # The scene list has the focus: Down picks the next scene; Tab, Down: the next speed.
  xdotool key --delay 150 Down Tab Down Return
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "the dialog ended with status $status"; return 1; }
  local second
  second=$(cd "$folder/scenes" && ls -- *.scene | LC_ALL=C sort | sed -n 2p)
  second=${second%.scene}
  tr -d '\r' <"$appdata/smokedots/screensaver.ini" >"$work/ini" 2>/dev/null
  grep -qx "scene=$second" "$work/ini" && grep -qx 'speed=140' "$work/ini" ||
    { fail "the settings file holds: $(cat "$work/ini" 2>/dev/null)"; return 1; }
  (cd "$folder" && exec wine smokedots.scr /s >/dev/null 2>"$work/err") &
  show_pid=$!
  local window
  window=$(find_window "smokedots - $second")
  [ -n "$window" ] || { fail "the screensaver did not show the chosen scene"; return 1; }
  press "$window" space
  wait_exit "$show_pid" 10
  show_pid=
  # A scene that has gone since it was chosen: the default scene rather than no show.
  printf '[screensaver]\r\nscene=gone\r\n' >"$appdata/smokedots/screensaver.ini"
  (cd "$folder" && exec wine smokedots.scr /s >/dev/null 2>"$work/err") &
  show_pid=$!
  window=$(find_window "smokedots - galaxy")
  [ -n "$window" ] || { fail "a scene that has gone gave no show"; return 1; }
  press "$window" space
  wait_exit "$show_pid" 10
  show_pid=
  rm -f "$appdata/smokedots/screensaver.ini"
}

# installed: the files and registry values of an installed program.
installed() {
  { find "$WINEPREFIX/drive_c" -ipath '*smokedots*' ! -path "$appdata/smokedots*"
    wine reg query 'HKLM\SOFTWARE\smokedots' 2>/dev/null | tr -d '\r'; } | sed "s|$WINEPREFIX||" | LC_ALL=C sort
}

# The installer under Wine: everything in place, and nothing left once it is removed.
case_installer() {
  local before after
  before=$(installed)
  wine msiexec /i "$(winepath -w "$msi")" /qn || { fail "msiexec /i: status $?"; return 1; }
  after=$(installed)
  local expected
  for expected in 'Program Files/smokedots/smokedots.exe' 'Program Files/smokedots/smokedotsw.exe' \
    'Program Files/smokedots/scenes/galaxy.scene' 'system32/smokedots.scr' 'Programs/smokedots.lnk' \
    'InstallFolder'; do
    grep -qi -- "$expected" <<<"$after" || { fail "not installed: $expected"; echo "$after"; return 1; }
  done
  # The screensaver Windows lists, without scenes beside it, runs the installed one.
  wine 'C:\windows\system32\smokedots.scr' /s >/dev/null 2>"$work/err" &
  show_pid=$!
  local window
  window=$(find_window 'smokedots - galaxy')
  [ -n "$window" ] || { fail "the system folder's screensaver shows no scene"; return 1; }
  press "$window" space
  wait_exit "$show_pid" 10
  show_pid=
  [ "$status" = 0 ] || { fail "the system folder's screensaver: status $status"; return 1; }
  wine msiexec /x "$(winepath -w "$msi")" /qn || { fail "msiexec /x: status $?"; return 1; }
  [ "$(installed)" = "$before" ] || { fail "left behind: $(diff <(echo "$before") <(installed))"; return 1; }
}

# A newer installer (the same files as another version) replaces the installed one rather
# than sitting beside it: one entry in Apps & features, and nothing left once it is removed.
case_installer_upgrade() {
  local before entries
  products() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
      tr -d '\r' | grep -c 'DisplayName.*smokedots'
  }
  before=$(installed)
  "$source_dir/tools/build-msi.sh" "$folder" "$work/next" 99.0.0 2>/dev/null ||
    { fail "the next version's installer was not built"; return 1; }
  wine msiexec /i "$(winepath -w "$msi")" /qn || { fail "msiexec /i: status $?"; return 1; }
  wine msiexec /i "$(winepath -w "$work/next/smokedots-99.0.0-windows-x64.msi")" /qn ||
    { fail "msiexec /i of the next version: status $?"; return 1; }
  entries=$(products)
  wine msiexec /x "$(winepath -w "$work/next/smokedots-99.0.0-windows-x64.msi")" /qn ||
    { fail "msiexec /x: status $?"; return 1; }
  # What an upgrade that failed left installed, removed for the cases after this one.
  wine msiexec /x "$(winepath -w "$msi")" /qn 2>/dev/null
  [ "$entries" = 1 ] || { fail "$entries installed products after the upgrade, expected 1"; return 1; }
  [ "$(installed)" = "$before" ] || { fail "left behind: $(diff <(echo "$before") <(installed))"; return 1; }
}

passed=0
failed=0
for case in window_prompt_show_report window_without_console window_without_output \
  window_double_clicked window_error_without_console \
  window_fullscreen_keys window_close_button \
  screensaver_ends_on_key screensaver_without_window \
  screensaver_ends_on_mouse screensaver_preview screensaver_settings installer installer_upgrade; do
  started=$SECONDS
  if "case_$case"; then
    passed=$((passed + 1))
    echo "ok: $case ($((SECONDS - started)) s)"
  else
    failed=$((failed + 1))
    echo "not ok: $case ($((SECONDS - started)) s)"
    [ -s "$work/err" ] && { echo "--- standard error:"; cat "$work/err"; }
    [ -n "$show_pid" ] && { kill "$show_pid" 2>/dev/null; wait "$show_pid" 2>/dev/null; show_pid=; }
    tmux -S "$work/tmux" kill-server 2>/dev/null
    wineserver -k 2>/dev/null
  fi
done
echo "$passed $failed" >"$counts"
echo "windows shell tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
