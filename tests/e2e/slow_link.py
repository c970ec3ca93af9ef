#!/usr/bin/python3
"""Runs a command on a pseudo-terminal of its own whose output reaches this terminal
through a link of a given speed, as over a slow connection: the command's output is read
at most BYTES_PER_SECOND, keys typed here are passed on at once, and the window size is
passed on too. Exits with the command's status (128 + N for a signal).

Usage: slow_link.py BYTES_PER_SECOND COMMAND [ARGUMENT...]
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time
import tty


def main():
    rate = float(sys.argv[1])
    command = sys.argv[2:]
    size = fcntl.ioctl(sys.stdout.fileno(), termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    stdin = sys.stdin.fileno()
    saved = termios.tcgetattr(stdin) if os.isatty(stdin) else None
    if saved is not None:
        tty.setraw(stdin)
    chunk = max(1, int(rate / 100))  # a hundred reads a second
    started = time.monotonic()
    sent = 0
    try:
        while True:
            # Read only as much as the link has carried by now.
            allowed = started + sent / rate - time.monotonic()
            wait = max(0.0, allowed)
            readable, _, _ = select.select([master, stdin], [], [], wait if wait > 0 else 0.01)
            if stdin in readable:
                data = os.read(stdin, 1024)
                if data:
                    os.write(master, data)
            if master in readable and time.monotonic() >= started + sent / rate:
                try:
                    data = os.read(master, chunk)
                except OSError:
                    break
                if not data:
                    break
                os.write(sys.stdout.fileno(), data)
                sent += len(data)
    finally:
        if saved is not None:
            termios.tcsetattr(stdin, termios.TCSANOW, saved)
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
    sys.exit(os.WEXITSTATUS(status))


if __name__ == "__main__":
    main()
