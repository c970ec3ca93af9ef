#!/usr/bin/env bash
# Builds the Debian source and binary packages (tools/build-deb.sh: dpkg-buildpackage, the
# program alone with the distribution's hardening flags), builds them again in another
# folder, at another time and in another time zone and compares the two byte for byte,
# has the distribution's own checkers judge them (lintian on the .changes at warning
# level, source included; desktop-file-validate on the desktop entries, appstreamcli
# offline on the metainfo), builds the source package once more in a clean chroot
# (tools/chroot-build.sh, which proves the Build-Depends complete), and tries the package
# as a user would. As root (as in CI) it installs the package with
# apt-get, which pulls in the dependencies dpkg-shlibdeps wrote into it, runs the installed
# program, its manual page and its completion, and purges the package again so the machine
# stays as it was. Otherwise it unpacks the package into a temporary folder and runs the
# program from there.
# Usage: tools/package-check.sh [BUILD_DIR] (default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}

deb=$(tools/build-deb.sh "$build")
changes=${deb%.deb}.changes
echo "package: $deb"
dpkg-deb --field "$deb" Depends Recommends

# Reproducible: the same files from a build in another folder, later, elsewhere on the clock.
again=$(TZ=Pacific/Kiritimati tools/build-deb.sh "$build-again")
for file in "$deb" "${deb%_*.deb}.dsc" "${deb%_*.deb}.tar.xz"; do
  cmp "$file" "$(dirname "$again")/$(basename "$file")" ||
    { echo "two builds of one commit differ in $(basename "$file") (diffoscope tells why)" >&2; exit 1; }
done
echo "package: two builds in two folders are byte for byte the same"

# The checkers: any error or warning fails; what lintian says at info level is printed
# (the README's packaging section says why each one stays).
lintian --fail-on error,warning --tag-display-limit 0 --display-info "$changes" ||
  { echo "lintian finds errors or warnings in $changes" >&2; exit 1; }
tools/chroot-build.sh "$build"
work=$(mktemp -d)
installed_here=false
cleanup() {
  if $installed_here; then apt-get purge -y -o DPkg::Lock::Timeout=600 smokedots >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Several checkouts on one machine take turns: one installs, runs and purges at a time.
use_apt=false
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null && command -v flock >/dev/null; then
  exec 9>/var/lock/smokedots-package-check.lock
  flock 9
  if [ "$(dpkg-query -W -f '${Status}' smokedots 2>/dev/null)" = "install ok installed" ]; then
    echo "smokedots is installed on this machine already: checking the package unpacked instead"
  else
    use_apt=true
  fi
fi

if $use_apt; then
  apt-get install -y -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; exit 1; }
  installed_here=true
  program=/usr/bin/smokedots
  [ "$(command -v smokedots)" = "$program" ] || { echo "smokedots is not on PATH" >&2; exit 1; }
  manual=(man smokedots)
  completion=/usr/share/bash-completion/completions/smokedots
else
  dpkg-deb -x "$deb" "$work/root"
  program=$work/root/usr/bin/smokedots
  manual=(man -l "$work/root/usr/share/man/man1/smokedots.1.gz")
  completion=$work/root/usr/share/bash-completion/completions/smokedots
fi

metainfo=$(dpkg-deb --contents "$deb" | grep -o 'usr/share/metainfo/.*\.xml$')
dpkg-deb -x "$deb" "$work/files"
for desktop_file in $(dpkg-deb --contents "$deb" | grep -o 'usr/share/applications/.*\.desktop$'); do
  desktop-file-validate "$work/files/$desktop_file" ||
    { echo "desktop-file-validate refuses $desktop_file" >&2; exit 1; }
done
appstreamcli validate --no-net "$work/files/$metainfo" ||
  { echo "appstreamcli refuses $metainfo" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
  icon=$work/files/usr/share/icons/hicolor/${size}x${size}/apps/smokedots.png
  python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24)
sys.exit(d[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", d[16:24]) != (int(sys.argv[2]),) * 2)' \
    "$icon" "$size" || { echo "no $size px icon at $icon" >&2; exit 1; }
done
[ -s "$work/files/usr/share/icons/hicolor/scalable/apps/smokedots.svg" ] ||
  { echo "no scalable icon" >&2; exit 1; }

cd "$work"
"$program" galaxy --display=none --frames=10 </dev/null >galaxy.out
grep -q 'Frames per second' galaxy.out || { echo "smokedots galaxy printed no report" >&2; exit 1; }
scene_folder=$(cd "$(dirname "$program")/../share/smokedots/scenes" && pwd -P)
"$program" --help | grep -qxF "The bundled scenes are in $scene_folder." ||
  { echo "--help does not name the installed scenes ($scene_folder)" >&2; exit 1; }
"$program" --list-scenes >scenes.txt
grep -q '^galaxy ' scenes.txt || { echo "--list-scenes lacks galaxy" >&2; exit 1; }
MANWIDTH=80 "${manual[@]}" >manual.txt
grep -q '^NAME' manual.txt || { echo "the manual page does not render" >&2; exit 1; }
PATH=$(dirname "$program"):$PATH bash --norc --noprofile -c '
  source "$1"; COMP_LINE="smokedots gal"; COMP_POINT=13; COMP_WORDS=(smokedots gal); COMP_CWORD=1
  _smokedots; [ "${COMPREPLY[*]}" = galaxy ]' _ "$completion" ||
  { echo "the bash completion does not complete scene names" >&2; exit 1; }
# Installed, xscreensaver's settings program reads the hack's description without a
# complaint and lists the hack for a fresh account once add-to-xscreensaver has run
# (as an ordinary user: as root it refuses to run).
if $use_apt && command -v xscreensaver-settings >/dev/null && command -v Xvfb >/dev/null &&
   id nobody >/dev/null 2>&1; then
  mkdir -m 755 "$work/home" && chown nobody "$work/home"
  chmod 755 "$work"
  runuser -u nobody -- env HOME="$work/home" /usr/share/smokedots/add-to-xscreensaver 2>/dev/null ||
    { echo "add-to-xscreensaver fails on a fresh account" >&2; exit 1; }
  grep -q 'smokedots --root --scene=galaxy' "$work/home/.xscreensaver" ||
    { echo "add-to-xscreensaver did not list the hack" >&2; exit 1; }
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  runuser -u nobody -- env HOME="$work/home" DISPLAY=":$(cat "$work/display")" \
    timeout 5 xscreensaver-settings >"$work/settings.log" 2>&1 || true
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true
  if grep smokedots "$work/settings.log" >&2; then
    echo "xscreensaver-settings complains about the hack's description" >&2; exit 1
  fi
  echo "package: xscreensaver-settings reads the hack's description without a complaint"
fi
echo "package: $($use_apt && echo installed || echo unpacked) and ran ($("$program" --version | head -n 1))"
