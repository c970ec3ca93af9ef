#!/usr/bin/env bash
# A terminal that stops reading after the show has begun (its reader stalls, as a stopped
# terminal program or Ctrl+S would make it): the show drawn in the terminal fills it, and
# the program must still end: the screen switch and the report wait at most half a second
# for the terminal and are then dropped. The status is the show's own: 0 after its last
# frame, 143 after a SIGTERM. Each case on a pseudo-terminal whose reader stops.
# Usage: terminal_stalled.sh PROGRAM SOURCE_DIR
set -u
program=$1
source_dir=$2
exec /usr/bin/python3 - "$program" "$source_dir/examples/galaxy.scene" <<'PY'
import os, pty, select, signal, sys, time

program, scene = sys.argv[1], sys.argv[2]
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


def run(name, arguments, send_signal, expected):
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(program, [program] + arguments + [scene])
    seen = b""
    deadline = time.monotonic() + 20
    while b"Press any key" not in seen and time.monotonic() < deadline:
        if select.select([master], [], [], 0.1)[0]:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
    os.write(master, b"x")
    # The reader stops here: the show's pictures fill the terminal.
    time.sleep(1.5)
    if send_signal:
        os.kill(pid, signal.SIGTERM)
    started = time.monotonic()
    status = None
    while time.monotonic() - started < 10:
        done, raw = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(raw)
            break
        time.sleep(0.05)
    took = time.monotonic() - started
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        fail(f"{name}: the program did not end with the terminal not reading")
    else:
        if status != expected:
            fail(f"{name}: status {status}, expected {expected}")
        if took > 3:
            fail(f"{name}: took {took:.1f} s to end")
    os.close(master)


run("last frame", ["--display=terminal", "--fps=70", "--frames=70"], False, 0)
run("SIGTERM", ["--display=terminal", "--fps=70"], True, 143)
if failures:
    sys.exit(1)
print("terminal stalled: ok")
PY
