#!/usr/bin/env bash
# What the program does with bad input, one row per case of the README's table "What
# happens on bad input": the script (or the command line) of the case, the exit status,
# what standard output must hold and what standard error must say. Every run is headless
# (--display=none --fps=0, three frames unless the row says otherwise) with standard
# input from /dev/null.
# Usage: bad_input.sh PROGRAM SOURCE_DIR
set -u
program=$1
exec /usr/bin/python3 - "$program" <<'PY'
import os, re, subprocess, sys, tempfile

program = sys.argv[1]
work = tempfile.mkdtemp()
RUN = ["--display=none", "--fps=0"]
REPORT_NO_DOTS = b"Frames per second-----------------0.000000high:500000\n\nlow :-500000"
TRY_HELP = r"Try 'smokedots --help' for more information\.\n"


def rows_of_picture(dot_rows, dots_per_row=25, rows=25):
    """25 picture rows; the first dot_rows of them hold dots_per_row dots."""
    text = b""
    for row in range(rows):
        text += b"|" + (b"." * dots_per_row if row < dot_rows else b"") + b"\n"
    return text


ONE_DOT = b"|.\n" + b"|\n" * 24
TWO_OBJECTS_SECOND_EMPTY = (b"tsx 10\ntsy 10\nm 1\nos 2\nol 1  000\nol 2  000\nz 04\n"
                            b"od 1\n" + ONE_DOT + b"od 2\n" + b"|\n" * 25)
BINARY = bytes(b for b in range(0x80, 0x100)) * 8 + b"\n\x00\x01\x02\x7f\n" + b"ir 005\n"


def depth_was_projected(out):
    return b"high:500000" not in out


# name, script bytes (None: no script file; a str: that path), extra arguments, status,
# byte strings standard output must contain, regex standard error must match in full
# ("" means empty), optional extra check of (out, shot_path).
rows = [
    ("missing script", f"{work}/no-such.scene", [], 6, [],
     r"smokedots: cannot open script '.*/no-such\.scene': No such file or directory\n"),
    ("unreadable script", "UNREADABLE", [], 6, [],
     r"smokedots: cannot open script '.*': Permission denied\n"),
    ("directory as script", work, [], 6, [],
     r"smokedots: cannot open script '.*': Is a directory\n"),
    ("no script named", None, [], 6, [],
     r"smokedots: no script was named\n" + TRY_HELP),
    ("bad option", b"", ["--bogus"], 2, [],
     r"smokedots: .*--bogus.*\n" + TRY_HELP),
    ("empty script", b"", [], 0, [b"Press any key to begin.\n\n" + REPORT_NO_DOTS], ""),
    ("binary bytes", BINARY, [], 0, [b"Roll  increment :5\nPress any key to begin.\n\n"], ""),
    ("NUL bytes in a field", b"ir \x00\x00\x00\n", [], 0, [b"Roll  increment :-5328\n"], ""),
    ("NUL byte ends a picture row", b"m 1\nod 1\n|.\x00.\n" + b"|\n" * 24, [], 0,
     [b"|.\n|\n\n", b"Number of dots in object 1     :1\n"], ""),
    ("line of ten megabytes", b"#" * 10_000_000 + b"\nir 005\n", [], 0,
     [b"Roll  increment :5\n"], ""),
    ("spaces in a field", b"ir   1\n", [], 0, [b"Roll  increment :-1759\n"], ""),
    ("signs in a field", b"ir -01\nir +01\nir 00/\n", [], 0,
     [b"Roll  increment :-299\nRoll  increment :-499\nRoll  increment :-1\n"], ""),
    ("field past the end of the line", b"ir 2\n", [], 0, [b"Roll  increment :-228\n"], ""),
    ("field past the end reads an earlier line", b"w 001 002\nw 3\n", [], 0,
     [b"Wind shift   X:-128       Y:2\n"], ""),
    ("ol object number outside 1..9", b"ol 0  150\nol x 150\n", [], 0,
     [b"Duration of object 0    :150\nDuration of object 72    :462\n"], ""),
    ("od object number outside 1..9 with a dot", b"m 1\nod 0\n|.\n", [], 5, [b"|.\n\n"],
     r"smokedots: .*:3: object number 0 is outside 1\.\.9\n"),
    ("od object number outside 1..9 without dots", b"m 1\nod 0\n" + b"|\n" * 25, [], 0,
     [b"Number of dots in object 0     :0\n"], ""),
    ("more than 291 dots", b"m 1\nod 1\n" + rows_of_picture(12), [], 5, [],
     r"smokedots: .*:14: object 1 has more than 291 dots\n"),
    ("picture before m 1", b"od 1\nir 005\n", [], 0, [b"Roll  increment :5\n"], ""),
    ("ramp with span 0", b"p005 005  10 20 30 40 50 60\n", ["--frames=1"], 0, [], "",
     "palette entry 5 is (10, 30, 50) and entries 4 and 6 stay black"),
    ("object count 0", b"tsx 10\ntsy 10\nm 1\nos 0\nol 1  000\nod 1\n" + ONE_DOT,
     ["--frames=100"], 0, [b"Number of objects:0\n"], "", "dots projected"),
    ("object count above 9", b"tsx 10\ntsy 10\nm 1\nos :\nol 1  000\nod 1\n" + ONE_DOT,
     ["--frames=100"], 0, [b"Number of objects:10\n"], "", "dots projected"),
    ("morph into an empty object", TWO_OBJECTS_SECOND_EMPTY, ["--frames=100"], 0,
     [b"Number of dots in object 2     :0\n"], "", "dots projected"),
    ("morph periods 0", TWO_OBJECTS_SECOND_EMPTY.replace(b"z 04", b"z 00"), ["--frames=100"],
     0, [b" 00\nPeriods of time for object morphs:0\n"], "", "dots projected"),
    ("wind shift outside -639..639",
     b"w 000 005\nw 999 999\nm 1\ntsx 10\ntsy 10\nod 1\n" + ONE_DOT, ["--frames=50"], 0,
     [b"Wind shift   X:0       Y:5\nWind shift   X:999       Y:999\n"], "", "dots projected"),
    ("no ticks elapsed", b"", ["--frames=0"], 0, [REPORT_NO_DOTS], ""),
    ("carriage returns and Ctrl-Z", b"ir 0\r\r05\r\n\x1air 009\n", [], 0,
     [b"Roll  increment :5\nPress any key to begin.\n\n"], ""),
    ("normal end", b"ir 005\n", ["--frames=5"], 0, [b"Frames per second"], ""),
    # Output files: checked before the show (status 2, nothing on standard output), or
    # failing while written (status 1, after the report).
    ("screenshot in a missing folder", b"", [f"--screenshot={work}/no/such/x.png"], 2, [],
     r"smokedots: cannot write the screenshot '.*/no/such/x\.png': No such file or directory\n"),
    ("recording in a missing folder", b"", [f"--record={work}/no/such/x.mp4"], 2, [],
     r"smokedots: cannot write the recording '.*/no/such/x\.mp4': No such file or directory\n"),
    ("screenshot is a directory", b"", [f"--screenshot={work}/folder.png"], 2, [],
     r"smokedots: cannot write the screenshot '.*/folder\.png': Is a directory\n"),
    ("recording in a folder without permission", b"", [f"--record={work}/locked/x.gif"], 2, [],
     r"smokedots: cannot write the recording '.*/locked/x\.gif': Permission denied\n"),
    ("screenshot of unknown kind", b"", [f"--screenshot={work}/x.jpg"], 2, [],
     r"smokedots: cannot write the screenshot '.*/x\.jpg': a screenshot is a PNG file, "
     r"its name must end in \.png\n"),
    ("recording of unknown kind", b"", [f"--record={work}/x.jpg"], 2, [],
     r"smokedots: cannot write the recording '.*/x\.jpg': a recording's name must end in "
     r"\.gif, \.mp4 or \.webm\n"),
    ("screenshot and recording the same file", b"", ["--screenshot=/dev/null",
     "--record=/dev/null"], 2, [],
     r"smokedots: the screenshot and the recording cannot both be written to '/dev/null'\n"),
    ("recording is the script", b"ir 005\n", ["--record=SCRIPT"], 2, [],
     r"smokedots: cannot write the recording '.*/case\.scene': it is the script\n"),
    ("name too long", b"", [f"--record={work}/{'n' * 252}.gif"], 2, [],
     r"smokedots: cannot write the recording '.*\.gif': File name too long\n"),
    ("control bytes in the path", b"", [f"--screenshot={work}/no/a\nb\x1b[31m.png"], 2, [],
     r"smokedots: cannot write the screenshot '.*/no/a\\nb\\x1b\[31m\.png': "
     r"No such file or directory\n"),
    ("screenshot onto a full device", b"ir 005\n", ["--screenshot=/dev/full"], 1,
     [b"Frames per second"],
     r"smokedots: cannot write the screenshot '/dev/full': No space left on device\n"),
    ("recording onto a full device", b"ir 005\n", ["--record=/dev/full"], 1,
     [b"Frames per second"],
     r"smokedots: cannot write the recording '/dev/full': No space left on device\n"),
    ("read error on the script", "/proc/self/mem", [], 6, [],
     r"smokedots: cannot read script '/proc/self/mem': Input/output error\n"),
    ("line feed in the script's path", f"{work}/miss\ning", [], 6, [],
     r"smokedots: cannot open script '[^\n]*/miss\\ning': No such file or directory\n"),
    ("escape sequence in the script's path", f"{work}/x\x1b[31mRED", [], 6, [],
     r"smokedots: cannot open script '[^\n\x1b]*/x\\x1b\[31mRED': No such file or directory\n"),
    ("escape sequence in an option", b"", ["--bo\x1b[2Jgus"], 2, [],
     r"smokedots: unknown option '--bo\\x1b\[2Jgus'\n" + TRY_HELP),
    ("control bytes in the path of a located message",
     # U+009B, the 8-bit CSI, is two bytes in the name
     ("bad\tname\x1b\x9b.scene", b"m 1\nod 0\n|.\n"), [], 5, [b"|.\n\n"],
     r"smokedots: [^\n\t\x1b\x9b]*/bad\\tname\\x1b\\xc2\\x9b\.scene:3: object number 0 is outside 1\.\.9\n"),
]
os.mkdir(os.path.join(work, "folder.png"))
os.mkdir(os.path.join(work, "locked"), 0o555)
AS_NOBODY = {"unreadable script", "recording in a folder without permission"}


def expand(value):
    return (value * 255 + 31) // 63


def extra_check(kind, out, shot):
    if kind == "dots projected":
        return None if depth_was_projected(out) else "no dot was projected"
    if kind.startswith("palette entry 5"):
        from PIL import Image
        palette = Image.open(shot).getpalette()
        entry = lambda i: tuple(palette[3 * i:3 * i + 3])
        want = (expand(10), expand(30), expand(50))
        if entry(5) != want or entry(4) != (0, 0, 0) or entry(6) != (0, 0, 0):
            return f"palette entries 4..6 are {entry(4)} {entry(5)} {entry(6)}, expected {want} at 5"
        return None
    return f"unknown check {kind}"


failures = 0
for row in rows:
    name, script, extra, status, out_parts, err_pattern = row[:6]
    check = row[6] if len(row) > 6 else None
    frames = [] if any(a.startswith("--frames=") for a in extra) else ["--frames=3"]
    arguments = [program] + RUN + frames + extra
    shot = os.path.join(work, "shot.png")
    if check:
        arguments.append(f"--screenshot={shot}")
    arguments = [a.replace("=SCRIPT", "=" + os.path.join(work, "case.scene")) for a in arguments]
    if name in AS_NOBODY:
        if os.geteuid() == 0:
            # Root reads any file: the case runs as nobody instead.
            if not os.path.exists("/usr/bin/setpriv"):
                print(f"note: {name}: skipped, running as root without setpriv")
                continue
            os.chmod(work, 0o711)
            arguments = ["/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                         "--clear-groups"] + arguments
    if script == "UNREADABLE":
        path = os.path.join(work, "unreadable.scene")
        with open(path, "wb") as f:
            f.write(b"ir 005\n")
        os.chmod(path, 0)
        arguments.append(path)
    elif isinstance(script, bytes):
        path = os.path.join(work, "case.scene")
        with open(path, "wb") as f:
            f.write(script)
        arguments.append(path)
    elif isinstance(script, str):
        arguments.append(script)
    elif isinstance(script, tuple):  # a file name of its own, and its bytes
        path = os.path.join(work, script[0])
        with open(path, "wb") as f:
            f.write(script[1])
        arguments.append(path)
    try:
        result = subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=60)
    except subprocess.TimeoutExpired:
        print(f"FAIL: {name}: no end within 60 s")
        failures += 1
        continue
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    for part in out_parts:
        if part not in result.stdout:
            problems.append(f"standard output lacks {part[:80]!r}")
    if status not in (0, 1, 5) and result.stdout:
        problems.append(f"standard output is not empty: {result.stdout[:80]!r}")
    err = result.stderr.decode("latin-1")
    if err_pattern == "" and err:
        problems.append(f"standard error is not empty: {err[:200]!r}")
    elif err_pattern and not re.fullmatch(err_pattern, err):
        problems.append(f"standard error {err[:200]!r} does not match {err_pattern!r}")
    if check and not problems:
        problem = extra_check(check, result.stdout, shot)
        if problem:
            problems.append(problem)
    for problem in problems:
        print(f"FAIL: {name}: {problem}")
    failures += 1 if problems else 0

# Runs whose standard output or environment differ: name, arguments, environment changes
# (None removes a variable), where standard output goes, status, regex standard error must
# match in full, and optionally CLOSED: standard input closed. A write error on standard
# output is reported after all was written that could be, in the same line whatever wrote
# it; the window's fallback says its reason on one line, with no library's chatter.
scene = os.path.join(work, "plain.scene")
with open(scene, "wb") as f:
    f.write(b"ir 005\n")
FULL = r"smokedots: cannot write to standard output: No space left on device\n"
CLOSED = "closed"
drawing = os.path.join(work, "dot.txt")
with open(drawing, "wb") as f:
    f.write(b".\n")
NO_WINDOW = r"smokedots: no window can be opened \([^\n]*\); running without a display\n"
NO_DISPLAYS = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "XDG_RUNTIME_DIR": None}
special = [
    ("standard output full", RUN + ["--frames=5", scene], {}, "/dev/full", 1, FULL),
    ("--help into a full device", ["--help"], {}, "/dev/full", 1, FULL),
    ("--version into a full device", ["--version"], {}, "/dev/full", 1, FULL),
    ("--check --format=json into a full device", ["--check", "--format=json", scene], {},
     "/dev/full", 1, FULL),
    ("--explain into a full device", ["--explain", scene], {}, "/dev/full", 1, FULL),
    ("--list-scenes into a full device", ["--list-scenes"], {}, "/dev/full", 1, FULL),
    ("--picture into a full device", ["--picture=1", drawing], {}, "/dev/full", 1,
     r"ink: the characters, 1 dot\n" + FULL),
    ("a script from a closed standard input", RUN + ["--frames=1", "-"], {}, None, 6,
     r"smokedots: cannot open script '-': standard input is closed\n", CLOSED),
    ("a drawing from a closed standard input", ["--picture=1", "-"], {}, None, 2,
     r"smokedots: cannot read drawing '-': standard input is closed\n", CLOSED),
    ("SDL_VIDEODRIVER empty", ["--fps=0", "--frames=3", scene],
     {**NO_DISPLAYS, "SDL_VIDEODRIVER": ""}, None, 0,
     r"smokedots: no window can be opened \(there is no graphical display: DISPLAY and "
     r"WAYLAND_DISPLAY are not set\); running without a display\n"),
    ("Wayland without a runtime directory", ["--fps=0", "--frames=3", scene],
     {**NO_DISPLAYS, "SDL_VIDEODRIVER": None, "WAYLAND_DISPLAY": "wayland-0"}, None, 0,
     NO_WINDOW),
    # Both displays named, Wayland's unreachable: X alone is asked, the library says nothing.
    ("Wayland without a runtime directory, beside a dead X display",
     ["--fps=0", "--frames=3", scene],
     {**NO_DISPLAYS, "SDL_VIDEODRIVER": None, "WAYLAND_DISPLAY": "wayland-0",
      "DISPLAY": ":4321", "XDG_RUNTIME_DIR": "relative"}, None, 0,
     r"smokedots: no window can be opened \(the X display ':4321' cannot be reached: "
     r"[^\n]*\); running without a display\n"),
]
for name, extra, changes, out_path, status, err_pattern, *closed in special:
    environment = dict(os.environ)
    for key, value in changes.items():
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = value
    out = open(out_path, "wb") if out_path else subprocess.PIPE
    try:
        result = subprocess.run([program] + extra, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.PIPE, env=environment, timeout=60,
                                preexec_fn=(lambda: os.close(0)) if closed else None)
    except subprocess.TimeoutExpired:
        print(f"FAIL: {name}: no end within 60 s")
        failures += 1
        continue
    finally:
        if out_path:
            out.close()
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    err = result.stderr.decode("latin-1")
    if not re.fullmatch(err_pattern, err):
        problems.append(f"standard error {err[:200]!r} does not match {err_pattern!r}")
    for problem in problems:
        print(f"FAIL: {name}: {problem}")
    failures += 1 if problems else 0

if failures:
    print(f"{failures} case(s) failed")
    sys.exit(1)
print(f"ok: {len(rows) + len(special)} cases")
PY
