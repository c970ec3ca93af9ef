# The set-up shared by the window tests (window.sh, window_modes.sh, watch_window.sh),
# sourced with the tools the test needs:
#   . "$(dirname "$0")/lib/window_test.sh" Xvfb xdotool ...
# Skips the test (status 77) when one of them is missing; makes the scratch folder $work,
# removed at the end with the show ($show_pid) and the X server ended; defines fail(),
# which prints the show's standard error ($work/err) and fails the test; and starts a
# private X server with a 1280x1024 screen (the helpers of lib/xvfb.sh).
for tool in "$@"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- stderr of the show:"; cat "$work/err" 2>/dev/null; exit 1; }

# shellcheck source=tests/e2e/lib/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 1280x1024
