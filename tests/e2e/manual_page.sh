#!/usr/bin/env bash
# The manual page as built (smokedots.1 beside the program, made by scdoc): it renders
# with man and groff without one warning, its sections stand in the usual order, its
# OPTIONS describe every option that --help lists exactly once and in the same order,
# its EXIT STATUS names every status of the README's table, REPORTING BUGS names where
# --help sends bug reports, SEE ALSO the tools the page sends the reader to, no markup slip
# leaves underscores showing, and the page is dated by the changelog, not the build. A
# failure names the option or section, so whoever adds an option knows what the page lacks.
# Usage: manual_page.sh PROGRAM SOURCE_DIR. Exit 77 when scdoc, man or groff is missing.
set -u
program=$1
source_dir=$2
page=$(dirname "$program")/smokedots.1
for tool in scdoc man groff preconv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
[ -f "$page" ] || { echo "FAIL: no manual page at $page (scdoc is installed)"; exit 1; }
exec /usr/bin/python3 - "$program" "$source_dir" "$page" <<'PY'
import os, re, subprocess, sys

program, source_dir, page = sys.argv[1:]
failures = []

# Rendered as man shows it, and checked by groff at its strictest: no message at all.
env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
man = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
if man.returncode != 0 or man.stderr:
    failures.append(f"man -l: status {man.returncode}: {man.stderr.strip()}")
strict = subprocess.run(f"preconv '{page}' | groff -ww -z -man", shell=True,
                        capture_output=True, text=True)
if strict.returncode != 0 or strict.stdout or strict.stderr:
    failures.append(f"groff -ww -z: {(strict.stdout + strict.stderr).strip()}")
text = re.sub(r".\x08", "", man.stdout)

# Sections: headings start in column 0.
headings = [line for line in text.splitlines()[1:-1] if re.match(r"[A-Z][A-Z ]+$", line)]
expected = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "EXIT STATUS",
            "ENVIRONMENT", "FILES", "EXAMPLES", "AUTHORS", "REPORTING BUGS", "SEE ALSO"]
for name in expected:
    if name not in headings:
        failures.append(f"the manual page has no {name} section")
present = [name for name in headings if name in expected]
if present != [name for name in expected if name in headings]:
    failures.append("its sections stand in the order " + ", ".join(present) +
                    "; expected " + ", ".join(expected))


def section(name):
    match = re.search(rf"^{name}\n(.*?)(?=^[A-Z][A-Z ]+$)", text, re.S | re.M)
    return match.group(1) if match else ""


# OPTIONS: an option's entry starts at the section's indent (7 columns), its description
# deeper; -h and -V stand beside their long names.
helped = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
listed = re.findall(r"^  (?:-[A-Za-z0-9], )?(--[a-z][a-z-]*)", helped, re.M)
described = [re.search(r"--[a-z][a-z-]*", line).group(0)
             for line in section("OPTIONS").splitlines()
             if re.match(r" {7}-", line) and re.search(r"--[a-z][a-z-]*", line)]
for option in listed:
    count = described.count(option)
    if count == 0:
        failures.append(f"OPTIONS lacks {option}, which --help lists: describe it in "
                        "docs/smokedots.1.scd, where --help has it")
    elif count > 1:
        failures.append(f"OPTIONS describes {option} {count} times; once is enough")
for option in sorted(set(described) - set(listed)):
    failures.append(f"OPTIONS describes {option}, which --help does not list")
in_order = list(dict.fromkeys(option for option in described if option in listed))
if len(in_order) == len(listed) and in_order != listed:
    failures.append("OPTIONS has the options in another order than --help: " +
                    " ".join(in_order))

# EXIT STATUS: every status of the README's table.
with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
    readme = f.read()
table = re.search(r"^### Exit status\n(.*?)(?=^#)", readme, re.S | re.M).group(1)
statuses = re.findall(r"^\| ([0-9][0-9 +N]*) \|", table, re.M)
exit_entries = [line.strip() for line in section("EXIT STATUS").splitlines()
                if re.match(r" {7}\S", line)]
for status in statuses:
    if status.strip() not in exit_entries:
        failures.append(f"EXIT STATUS lacks status {status.strip()} of the README's table")

# Where bugs go, as --help says; the tools the page sends the reader to; the release's
# date from the changelog, not the build's.
bugs = re.search(r"^Report bugs to: (\S+)$", helped, re.M)
if not bugs or bugs.group(1) not in " ".join(section("REPORTING BUGS").split()):
    failures.append("REPORTING BUGS does not name where --help sends bug reports")
see_also = section("SEE ALSO")
for tool in ["xscreensaver(1)", "xscreensaver-settings(1)", "xdotool(1)"]:
    if tool not in see_also:
        failures.append(f"SEE ALSO lacks {tool}")
slip = re.search(r"\S*_[A-Z]+_(?![A-Za-z0-9_])\S*", text)
if slip:
    failures.append(f"underscores meant as markup are shown as they are: {slip.group(0)}")
with open(os.path.join(source_dir, "debian", "changelog"), encoding="utf-8") as f:
    trailer = re.search(r"^ -- .*>  (.*)$", f.read(), re.M).group(1)
released = subprocess.run(["date", "-u", "-d", trailer, "+%Y-%m-%d"], capture_output=True,
                          text=True).stdout.strip()
with open(page, encoding="utf-8") as f:
    header = re.search(r'^\.TH .*$', f.read(), re.M).group(0)
if released not in header:
    failures.append(f"the page is dated {header!r}, not by the changelog's {released}")

for failure in failures:
    print("FAIL: " + failure)
print(f"manual page: {len(described)} options, {len(exit_entries)} exit statuses, "
      f"{len(headings)} sections")
sys.exit(1 if failures else 0)
PY
