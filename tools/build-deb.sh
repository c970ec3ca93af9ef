#!/usr/bin/env bash
# Builds the Debian package as the distribution builds its own: a release build of the
# program alone (no tests, no benchmarks) for the prefix /usr, compiled and linked with
# the hardening flags dpkg-buildflags gives (PIE, _FORTIFY_SOURCE=2, the strong stack
# protector, relro and bind-now), then packed by cpack. Prints the package's path.
# Usage: tools/build-deb.sh [BUILD_DIR [CMAKE_ARGUMENTS...]] (default build-deb), as in
#   tools/build-deb.sh build-deb -DSMOKEDOTS_HOMEPAGE=https://... -DSMOKEDOTS_MAINTAINER='...'
# SMOKEDOTS_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
shift $(($# > 0 ? 1 : 0))
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  LDFLAGS="$(flags LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DSMOKEDOTS_TESTS=OFF -DSMOKEDOTS_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "${SMOKEDOTS_JOBS:-$(nproc)}" >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log"; exit 1; }
rm -f "$build"/smokedots_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
ls "$build"/smokedots_*.deb
