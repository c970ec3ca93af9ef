#!/usr/bin/env bash
# Builds the Debian source package and the binary package from it as a distribution
# builds them: dpkg-buildpackage -us -uc on a copy of the tree's files (those git keeps or
# would keep, so a build folder never ends up in the source package), with debian/rules'
# release build and hardening flags. The results (.deb, .dsc, .tar.xz, .buildinfo,
# .changes) land in BUILD_DIR; prints the binary package's path.
# Usage: tools/build-deb.sh [BUILD_DIR] (default build-deb). SMOKEDOTS_JOBS sets the
# parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
version=$(dpkg-parsechangelog -SVersion)
mkdir -p "$build"
build=$(cd "$build" && pwd -P)
rm -rf "$build/source"
mkdir -p "$build/source/smokedots-$version"
tree_files() {  # what git keeps or would keep; outside a clone, all but build folders
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -mindepth 1 \( -name '.git' -o -path './build*' -o -path './out' -o -name node_modules \) \
      -prune -o ! -type d -print0 | sed -z 's#^\./##'
  fi
}
tree_files | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$build/source/smokedots-$version"
rm -f "$build"/smokedots_* "$build"/smokedots-dbgsym_*
(cd "$build/source/smokedots-$version" &&
  DEB_BUILD_OPTIONS="parallel=${SMOKEDOTS_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc >"$build/build.log" 2>&1) ||
  { tail -n 40 "$build/build.log"; exit 1; }
mv "$build"/source/smokedots_* "$build"/source/smokedots-dbgsym_* "$build"/
ls "$build"/smokedots_"${version}"_*.deb
