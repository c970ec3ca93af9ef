#!/usr/bin/env bash
# Builds the source package in BUILD_DIR (smokedots_VERSION.dsc, from tools/build-deb.sh)
# in a clean chroot made by mmdebstrap from this machine's own apt sources: the buildd
# variant (essential packages and build-essential) and nothing else, so that
# apt-get build-dep installs exactly what debian/control's Build-Depends name and the
# build proves them complete. Then installs the binary package it made in the same chroot
# and runs the autopkgtest (debian/tests/headless) there. The packages this machine has
# already downloaded are lent to the chroot, so only the missing ones are fetched. The
# chroot is a temporary folder, removed at the end; the binary package built in it is
# kept as BUILD_DIR/chroot/.
# Usage: tools/chroot-build.sh [BUILD_DIR] (default build-deb). As root, or where
# unprivileged user namespaces let mmdebstrap's unshare mode run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-deb}" && pwd -P)
version=$(dpkg-parsechangelog -SVersion)
dsc=$build/smokedots_$version.dsc
[ -f "$dsc" ] || { echo "no source package at $dsc: run tools/build-deb.sh first" >&2; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mode=root
if [ "$(id -u)" -ne 0 ]; then
  mode=unshare
  unshare --user --map-root-user true 2>/dev/null ||
    { echo "chroot build skipped: neither root nor user namespaces for mmdebstrap"; exit 0; }
fi
rm -rf "$build/chroot"
mkdir -p "$build/chroot"
cp "$dsc" "$build/smokedots_$version.tar.xz" "$build/chroot/"
jobs=${SMOKEDOTS_JOBS:-$(nproc)}

# Each hook runs with the chroot's folder as $1, and finds the source package's folder in
# the environment, so no character of its path is ever read as shell text; mmdebstrap
# runs in that folder, where sync-out's relative path leads (it splits its words as a
# shell would, so a path with a quote could not be named there).
export SMOKEDOTS_SOURCE_PACKAGE=$build/chroot
cd "$build/chroot"
mmdebstrap --mode="$mode" --variant=buildd --skip=cleanup/apt/cache \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"
    find /var/cache/apt/archives -maxdepth 1 -name "*.deb" -exec cp -l -t "$1/var/cache/apt/archives" {} + 2>/dev/null ||
    find /var/cache/apt/archives -maxdepth 1 -name "*.deb" -exec cp -t "$1/var/cache/apt/archives" {} + 2>/dev/null || true' \
  --customize-hook='mkdir -p "$1/build" && cp "$SMOKEDOTS_SOURCE_PACKAGE"/smokedots_* "$1/build/"' \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends /build/smokedots_'"$version"'.dsc' \
  --customize-hook='chroot "$1" sh -ec "cd /build && dpkg-source -x smokedots_'"$version"'.dsc src >/dev/null && cd src && DEB_BUILD_OPTIONS=parallel='"$jobs"' dpkg-buildpackage -us -uc -b >../build.log 2>&1 || { tail -n 40 ../build.log; exit 1; }"' \
  --customize-hook='chroot "$1" sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /build/smokedots_'"$version"'_*.deb"' \
  --customize-hook='chroot "$1" sh -ec "cd /build/src && AUTOPKGTEST_TMP=\$(mktemp -d) debian/tests/headless"' \
  --customize-hook='sync-out /build ./built' \
  "$suite" /dev/null >"$build/chroot/mmdebstrap.log" 2>&1 ||
  { tail -n 60 "$build/chroot/mmdebstrap.log"; echo "the package does not build, install or run in a clean chroot" >&2; exit 1; }
grep '^headless:' "$build/chroot/mmdebstrap.log" || true
ls "$build"/chroot/built/smokedots_"$version"_*.deb
