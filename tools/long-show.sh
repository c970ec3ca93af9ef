#!/usr/bin/env bash
# A long headless show: runs a scene for 1,000 and for 1,000,000 frames (--fps=0, no
# display) and checks that memory stays flat: the resident size sampled early in the long
# run (near frame 1,000) is the one at its end, and its largest resident size is that of the
# short run within a few pages (the report and the screenshot at the end),
# that the show still draws at its end (the last frame's screenshot has lit pixels) and
# that both runs end normally. Prints the figures.
# Usage: tools/long-show.sh [PROGRAM [SCENE [FRAMES]]]
#   defaults: build/smokedots, examples/galaxy.scene, 1000000
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/smokedots}
scene=${2:-examples/galaxy.scene}
frames=${3:-1000000}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$program" "$scene" "$frames" "$work" <<'PY'
import os, re, subprocess, sys, time
from PIL import Image

program, scene, frames, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
SHORT_FRAMES = 1000
# Sampled often at first, so that a sample falls near frame 1,000 (about 10 ms at --fps=0).
EARLY_SAMPLE_INTERVAL_S = 0.002
EARLY_PHASE_S = 0.1
SAMPLE_INTERVAL_S = 0.05
# The largest resident size of identical runs varies by about 100 KiB here (the loader,
# the report, the screenshot's encoder); the frames themselves must not add any.
PEAK_TOLERANCE_KIB = 256

PROGRAM_PATH = os.path.realpath(program)

# The resident size of the program, once the child runs it (not before its exec).
def resident_kib(pid):
    try:
        if os.readlink(f"/proc/{pid}/exe") != PROGRAM_PATH:
            return None
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None

def program_pids(time_pid):
    try:
        with open(f"/proc/{time_pid}/task/{time_pid}/children") as children:
            return [int(p) for p in children.read().split()]
    except OSError:
        return []

def run(frame_count, name):
    shot = os.path.join(work, name + ".png")
    out = open(os.path.join(work, name + ".out"), "wb")
    start = time.monotonic()
    # /usr/bin/time measures the largest resident size; a child forked from this
    # interpreter would count the interpreter's own memory in it.
    peak_file = os.path.join(work, name + ".peak")
    child = subprocess.Popen(
        ["/usr/bin/time", "-f", "%M", "-o", peak_file,
         program, "--display=none", "--fps=0", f"--frames={frame_count}",
         f"--screenshot={shot}", scene],
        stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE)
    samples = []
    while True:
        pid, status, _ = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        kib = next((k for k in map(resident_kib, program_pids(child.pid)) if k), None)
        if kib is not None:
            samples.append((time.monotonic() - start, kib))
        early = time.monotonic() - start < EARLY_PHASE_S
        time.sleep(EARLY_SAMPLE_INTERVAL_S if early else SAMPLE_INTERVAL_S)
    seconds = time.monotonic() - start
    out.close()
    text = open(os.path.join(work, name + ".out"), "rb").read().decode("latin-1")
    report = text[text.find("Frames per second"):]
    lit = sum(1 for p in Image.open(shot).getdata() if p != 0)
    return {
        "status": os.waitstatus_to_exitcode(status),
        "max_rss_kib": int(open(peak_file).read().split()[-1]),
        "samples": samples,
        "seconds": seconds,
        "report": " ".join(report.split()),
        "lit_pixels": lit,
        "stderr": child.stderr.read().decode(errors="replace"),
    }

short = run(SHORT_FRAMES, "short")
long = run(frames, "long")

print(f"scene {scene}, program {program}")
for name, frame_count, result in (("short", SHORT_FRAMES, short), ("long", frames, long)):
    print(f"{name:5} {frame_count:>9} frames: {result['seconds']:7.2f} s, status {result['status']}, "
          f"max RSS {result['max_rss_kib']} KiB, lit pixels at the end {result['lit_pixels']}")
    print(f"      report: {result['report']}")
samples = long["samples"]
# Near frame 1,000: the first sample once the long run has run as long as the whole short
# run did (start-up included).
early = next((sample for sample in samples if sample[0] >= short["seconds"]), None)
if early:
    last = samples[-1]
    print(f"long run VmRSS: {early[1]} KiB at {early[0]:.3f} s (about frame 1,000 or a little later), "
          f"{last[1]} KiB at {last[0]:.2f} s (the end), highest {max(k for _, k in samples)} KiB, "
          f"{len(samples)} samples")
problems = []
for name, result in (("short", short), ("long", long)):
    if result["status"] != 0: problems.append(f"{name} run ended with status {result['status']}")
    if result["stderr"]: problems.append(f"{name} run wrote to standard error: {result['stderr']}")
    if result["lit_pixels"] == 0: problems.append(f"{name} run: nothing drawn at the end")
if long["max_rss_kib"] > short["max_rss_kib"] + PEAK_TOLERANCE_KIB:
    problems.append(f"memory grew: max RSS {short['max_rss_kib']} KiB after {SHORT_FRAMES} frames, "
                    f"{long['max_rss_kib']} KiB after {frames}")
if early is None:
    problems.append("no resident size sampled during the long run")
elif max(k for t, k in samples if t >= early[0]) != early[1] or samples[-1][1] != early[1]:
    problems.append(f"resident size changed while the show ran: {early[1]} KiB early, "
                    f"{max(k for t, k in samples if t >= early[0])} KiB at most, "
                    f"{samples[-1][1]} KiB at the end")
for problem in problems:
    print("FAIL:", problem)
sys.exit(1 if problems else 0)
PY
