#!/usr/bin/python3
"""Prints the medians and ratios of one smokedots_bench run from its JSON output, as a
Markdown table, and optionally plots them (needs Debian's python3-matplotlib).

    tools/bench_report.py build/bench/results.json [--plot docs/performance.png]
"""
import argparse
import json
import sys

WIND_SHIFTS = ["0", "1", "320", "321", "-319", "639", "6400"]
# The wind of the scene that frame/run_frame runs (bench/smokedots_bench.cpp).
FRAME_WIND = "320"


def aggregates(report, name):
    """One aggregate (median: real time in ns; cv: relative spread) per benchmark name."""
    found = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") != name:
            continue
        if name == "cv":
            found[run["run_name"]] = run["real_time"]
        else:
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
            found[run["run_name"]] = run["real_time"] * scale
    return found


def processor_name():
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def reference_step_frame(times):
    """The frame with the reference step: runFrame's time with the production step's time
    at the benchmark scene's wind exchanged for the reference step's (the core has no
    switch for the step); None when a row is missing."""
    names = ["frame/run_frame", f"smoke_step/production/wind:{FRAME_WIND}",
             f"smoke_step/reference/wind:{FRAME_WIND}"]
    if any(name not in times for name in names):
        return None
    run_frame, production, reference = (times[name] for name in names)
    return run_frame - production + reference


def print_report(report, times, spreads):
    def spread(name):
        return f"{100 * spreads[name]:.0f} %" if name in spreads else "?"

    context = report["context"]
    target = context.get("smoke_step_target", "?")
    print(f"Processor: {processor_name()} ({context.get('num_cpus', '?')} CPUs, "
          f"{context.get('mhz_per_cpu', '?')} MHz); smoke step target: {target}")
    print(f"Medians of {context.get('repetitions', report['benchmarks'][0].get('repetitions', '?'))}"
          " repetitions, one run.")
    print()
    copy = times.get("band_copy")
    print("| wind shift | reference (µs) | production (µs) | production vs reference | "
          "production vs copy | spread (cv) ref / prod |")
    print("| ---: | ---: | ---: | ---: | ---: | ---: |")
    for wind in WIND_SHIFTS:
        reference = times.get(f"smoke_step/reference/wind:{wind}")
        production = times.get(f"smoke_step/production/wind:{wind}")
        if reference is None or production is None:
            continue
        note = " (wrapped)" if abs(int(wind)) > 639 else ""
        print(f"| {wind}{note} | {reference / 1e3:.2f} | {production / 1e3:.2f} | "
              f"{reference / production:.1f}× faster | {production / copy:.2f}× the copy | "
              f"{spread(f'smoke_step/reference/wind:{wind}')} / "
              f"{spread(f'smoke_step/production/wind:{wind}')} |")
    print()
    print("| stage | median (µs) | spread (cv) |")
    print("| --- | ---: | ---: |")
    for name, label in [
        ("band_copy", "copy of the 62,080-byte band (memcpy, the floor)"),
        ("present_frame", "presentFrame (band to video memory, headless)"),
        ("palette_conversion", "palette conversion of 64,000 pixels to 32-bit colours"),
        ("frame/points_and_dots", "point list and dot stamps alone (no smoke, no copy)"),
        ("frame/run_frame", "whole frame: runFrame (production step)"),
    ]:
        if name in times:
            print(f"| {label} | {times[name] / 1e3:.2f} | {spread(name)} |")
    reference_frame = reference_step_frame(times)
    if reference_frame is not None:
        print(f"| whole frame with the reference step (runFrame, its step exchanged at wind "
              f"{FRAME_WIND}) | {reference_frame / 1e3:.2f} | |")
    print()
    if reference_frame is not None:
        frame = reference_frame / times["frame/run_frame"]
        print(f"Whole headless frame: production {frame:.1f}× faster than with the reference step")


def plot(times, target, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    winds = [w for w in WIND_SHIFTS if f"smoke_step/production/wind:{w}" in times]
    reference = [times[f"smoke_step/reference/wind:{w}"] / 1e3 for w in winds]
    production = [times[f"smoke_step/production/wind:{w}"] / 1e3 for w in winds]
    figure, (steps, frames) = plt.subplots(1, 2, figsize=(11, 4.2),
                                           gridspec_kw={"width_ratios": [3, 2]})
    positions = range(len(winds))
    steps.bar([p - 0.2 for p in positions], reference, 0.4, label="reference")
    steps.bar([p + 0.2 for p in positions], production, 0.4, label=f"production ({target})")
    steps.axhline(times["band_copy"] / 1e3, color="black", linestyle="--", linewidth=1,
                  label="copy of the band")
    steps.set_yscale("log")
    steps.set_xticks(list(positions))
    steps.set_xticklabels([w if abs(int(w)) <= 639 else f"{w}\n(wrapped)" for w in winds])
    steps.set_xlabel("wind shift")
    steps.set_ylabel("median time per step (µs, log scale)")
    steps.set_title("Smoke step")
    steps.legend()
    names = ["frame/run_frame", "frame/points_and_dots", "present_frame", "palette_conversion"]
    labels = ["frame,\nreference\nstep", "frame\n(runFrame)", "points\nand dots",
              "present-\nFrame", "palette\nconversion"]
    values = [reference_step_frame(times) / 1e3] + [times[n] / 1e3 for n in names]
    frames.bar(labels, values, color=["tab:blue", "tab:orange", "tab:gray", "tab:gray",
                                      "tab:gray"])
    frames.set_yscale("log")
    frames.set_ylabel("median time (µs, log scale)")
    frames.set_title("Headless frame, its parts, window conversion")
    for index, value in enumerate(values):
        frames.text(index, value, f"{value:.1f}", ha="center", va="bottom")
    figure.tight_layout()
    figure.savefig(path, dpi=100)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("--plot")
    options = parser.parse_args()
    with open(options.results) as results:
        report = json.load(results)
    times = aggregates(report, "median")
    if not times:
        sys.exit("bench_report: no medians in the results (run with --benchmark_repetitions)")
    print_report(report, times, aggregates(report, "cv"))
    if options.plot:
        plot(times, report["context"].get("smoke_step_target", "?"), options.plot)
        print(f"Plot written to {options.plot}")


if __name__ == "__main__":
    main()
