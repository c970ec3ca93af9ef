#!/usr/bin/env bash
# The command line as GNU programs read theirs, one row per case: the arguments, what
# standard input holds, the exit status, standard error in full and what standard output
# must contain. Shows run headless and end at once (--frames=0), so a value that was not
# taken would leave the show running until the time limit.
# Usage: command_line.sh PROGRAM SOURCE_DIR
set -u
exec /usr/bin/python3 - "$1" "$2" <<'PY'
import os, re, subprocess, sys

program, source = sys.argv[1], sys.argv[2]
scene = os.path.join(source, "examples", "galaxy.scene")
with open(scene, "rb") as f:
    scene_bytes = f.read()
TRY = "Try 'smokedots --help' for more information.\n"
SHOW = ["--display=none", "--fps=0"]
NO_FRAME = b"Frames per second-----------------0.000000high:500000"
VERSION = (r"smokedots [0-9]+\.[0-9]+\.[0-9]+\n"
           r"Copyright \(C\) [0-9]{4} the smokedots authors\n"
           r"License MIT: <https://spdx\.org/licenses/MIT\.html>\n"
           r"This is free software: you are free to change and redistribute it\.\n"
           r"There is NO WARRANTY, to the extent permitted by law\.\n")

# name, arguments, standard input (bytes), status, standard error, standard output:
# bytes it must contain, or a str: a regex it must match in full.
CASES = [
    ("value after '='", SHOW + ["--frames=0", scene], b"", 0, "", NO_FRAME),
    ("value as the next argument", ["--display", "none", "--fps", "0", "--frames", "0", scene],
     b"", 0, "", NO_FRAME),
    ("abbreviations", ["--disp=none", "--fp", "0", "--fra=0", scene], b"", 0, "", NO_FRAME),
    ("options after the script", [scene, "--display=none", "--frames", "0"], b"", 0, "",
     NO_FRAME),
    ("'-' reads the script from standard input", SHOW + ["--frames=0", "-"], scene_bytes, 0, "",
     b"Press any key to begin.\n\n" + NO_FRAME),
    ("'-' read again and again by --check and --explain", ["--check", "--explain", "-"],
     scene_bytes, 0, "", b"   1  # galaxy: a spiral galaxy"),
    ("'--' ends the options", SHOW + ["--", "-odd.scene"], b"", 6,
     "smokedots: cannot open script '-odd.scene': No such file or directory\n", b""),
    ("-h", ["-h"], b"", 0, "", b"Usage: smokedots [OPTIONS] SCRIPT\n"),
    ("-V", ["-V"], b"", 0, "", VERSION),
    ("--version", ["--version"], b"", 0, "", VERSION),
    ("--vers abbreviated", ["--vers"], b"", 0, "", VERSION),
    ("combined short options", ["-Vh"], b"", 0, "", b"Usage: smokedots [OPTIONS] SCRIPT\n"),
    ("unknown long option", ["--bogus", scene], b"", 2,
     "smokedots: unknown option '--bogus'\n" + TRY, b""),
    ("unknown short option", ["-x", scene], b"", 2, "smokedots: unknown option '-x'\n" + TRY, b""),
    ("unknown short option before a known one", ["-xV", scene], b"", 2,
     "smokedots: unknown option '-x'\n" + TRY, b""),
    ("ambiguous abbreviation", ["--f=1", scene], b"", 2,
     "smokedots: ambiguous option '--f=1' (--fps, --frames, --fullscreen, --format)\n" + TRY, b""),
    ("a value the option does not take", ["--check=yes", scene], b"", 2,
     "smokedots: option '--check' doesn't allow an argument\n" + TRY, b""),
    ("a misspelt option and the one meant", ["--fsp=70", scene], b"", 2,
     "smokedots: unknown option '--fsp=70'; did you mean '--fps'?\n" + TRY, b""),
    ("a long option with one dash", ["-fps", "30", scene], b"", 2,
     "smokedots: unknown option '-fps'; did you mean '--fps'?\n" + TRY, b""),
    ("a misspelt warning name", ["--check", "--no-warn=fild", scene], b"", 2,
     "smokedots: unknown warning name 'fild' in --no-warn; did you mean 'field'?\n" + TRY, b""),
    ("'all' anywhere among the warning names", ["--check", "--no-warn=render-mode,all", scene],
     b"", 0, "", b""),
    ("leading zeros count for nothing", SHOW + ["--frames=0000000000000000000", scene], b"", 0,
     "", NO_FRAME),
    ("a number over its bound names the bound", ["--frames=1000000000001", scene], b"", 2,
     "smokedots: bad value in '--frames=1000000000001' (a whole number of frames from 0 to "
     "1000000000000)\n" + TRY, b""),
    ("--list-scenes takes no script", ["--list-scenes", "extra"], b"", 2,
     "smokedots: --list-scenes takes no script ('extra' was named)\n" + TRY, b""),
    ("missing value", [scene, "--fps"], b"", 2,
     "smokedots: option '--fps' needs a value, as in --fps=...\n" + TRY, b""),
    ("missing value of an abbreviation", [scene, "--fram"], b"", 2,
     "smokedots: option '--fram' needs a value, as in --frames=...\n" + TRY, b""),
    ("bad value as the next argument, quoted as typed", ["--fps", "fast", scene], b"", 2,
     "smokedots: bad value in '--fps fast' (a whole number from 0 to 10000)\n" + TRY, b""),
    ("two scripts", [scene, "two.scene"], b"", 2,
     f"smokedots: more than one script named ('{scene}' and 'two.scene')\n" + TRY, b""),
    ("--scene names the script", SHOW + ["--frames=0", f"--scene={scene}"], b"", 0, "",
     NO_FRAME),
    ("--scene beside a script", ["--scene=galaxy", scene], b"", 2,
     f"smokedots: more than one script named ('galaxy' and '{scene}')\n" + TRY, b""),
    ("--scene naming nothing", ["--scene="], b"", 2,
     "smokedots: no scene named in '--scene='\n" + TRY, b""),
    ("standard input cannot be watched", ["--watch", "-"], b"", 2,
     "smokedots: --watch follows a script file; standard input ('-') cannot be watched\n" + TRY,
     b""),
    ("no script", SHOW, b"", 6, "smokedots: no script was named\n" + TRY, b""),
]

failures = 0
for name, arguments, given, status, error, output in CASES:
    try:
        run = subprocess.run([program] + arguments, input=given, capture_output=True,
                             timeout=60)
    except subprocess.TimeoutExpired:
        print(f"FAIL {name}: still running after 60 s")
        failures += 1
        continue
    problems = []
    if run.returncode != status:
        problems.append(f"status {run.returncode}, expected {status}")
    if run.stderr.decode(errors="replace") != error:
        problems.append(f"stderr {run.stderr!r}, expected {error!r}")
    if isinstance(output, str):
        if not re.fullmatch(output, run.stdout.decode(errors="replace")):
            problems.append(f"stdout {run.stdout!r} does not match {output!r}")
    elif output not in run.stdout:
        problems.append(f"stdout lacks {output!r}: {run.stdout[-300:]!r}")
    if problems:
        failures += 1
        print(f"FAIL {name} ({' '.join(arguments)}): " + "; ".join(problems))
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)
PY
