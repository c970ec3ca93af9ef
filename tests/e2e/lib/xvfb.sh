# Helpers for the window tests under a private X server (Xvfb), sourced by tests/e2e/*.sh.
# The sourcing script sets $work (a scratch folder) and defines fail().

# start_xvfb [WxH]: starts a server with a screen of that size (default 1280x1024), waits
# until it accepts clients, and exports DISPLAY. $xvfb_pid holds its process id.
start_xvfb() {
  local size=${1:-1280x1024}
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not report a display"
  export DISPLAY=":$(head -n1 "$work/display")"
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# find_window TITLE: prints the id of the visible window of that title (waits up to 40 s,
# for a loaded machine).
find_window() {
  timeout 40 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}

# geometry WINDOW: prints "x y width height" of the window on the root.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# wait_for_geometry WINDOW "x y width height": up to 5 s.
wait_for_geometry() {
  local seen=
  for _ in $(seq 50); do
    seen=$(geometry "$1")
    [ "$seen" = "$2" ] && return 0
    sleep 0.1
  done
  echo "window at $seen, expected $2"
  return 1
}

# screenshot FILE: the whole root window as a PNG.
screenshot() { xwd -root -silent | /usr/bin/convert xwd:- "$1"; }

# pixel FILE X Y: the colour of one pixel of a screenshot, as srgb(r,g,b).
pixel() { /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# wait_for_picture X Y COLOUR: up to 10 s for a pixel of the screen to take that colour
# (the screenshots go to $work/shot.png).
wait_for_picture() {
  for _ in $(seq 50); do
    screenshot "$work/shot.png"
    [ "$(pixel "$work/shot.png" "$1" "$2")" = "$3" ] && return 0
    sleep 0.2
  done
  echo "pixel ($1,$2) is $(pixel "$work/shot.png" "$1" "$2"), expected $3"
  return 1
}

# expect_pixels FILE "X Y COLOUR"...: every listed pixel has its colour; the first that
# does not is printed.
expect_pixels() {
  local file=$1 expected seen
  shift
  for expected in "$@"; do
    read -r px py colour <<<"$expected"
    seen=$(pixel "$file" "$px" "$py")
    [ "$seen" = "$colour" ] || { echo "pixel ($px,$py) is $seen, expected $colour"; return 1; }
  done
}

# press WINDOW KEY: a key pressed and released in the window, without focus.
press() {
  xdotool keydown --window "$1" "$2"
  xdotool keyup --window "$1" "$2" 2>/dev/null
}

# wait_exit PID SECONDS: waits for the process (a child of this shell) to end and sets
# $status to its exit status, or to "hung" (and kills it) when it has not ended in time.
wait_exit() {
  local pid=$1 limit=$2
  for _ in $(seq $((limit * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=hung
}

# press_until_exit WINDOW KEY PID SECONDS: presses the key in the window every half second
# until the process ends (a show without a terminal ends at one key and keeps its report
# in the window until the next) and sets $status as wait_exit does.
press_until_exit() {
  local window=$1 key=$2 pid=$3 limit=$4
  for _ in $(seq $((limit * 2))); do
    xdotool keydown --window "$window" "$key" 2>/dev/null
    xdotool keyup --window "$window" "$key" 2>/dev/null
    for _ in $(seq 10); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.05
    done
  done
  wait_exit "$pid" 1
}
