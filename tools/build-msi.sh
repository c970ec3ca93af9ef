#!/usr/bin/env bash
# Makes the Windows installer from the folder the Windows zip is made of, as one of
# tools/build-windows.sh's packaging steps: an MSI built with wixl (msitools) from
# packaging/windows/smokedots.wxs, the zip's other files listed by wixl-heat, written as
# BUILD_FOLDER/smokedots-VERSION-windows-x64.msi (its path said on standard error).
#   tools/build-msi.sh STAGE_FOLDER BUILD_FOLDER VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 3 ]; then
  echo "usage: tools/build-msi.sh STAGE_FOLDER BUILD_FOLDER VERSION" >&2
  exit 2
fi
stage=$(realpath "$1")
version=$3
output=$(realpath -m "$2")/smokedots-$version-windows-x64.msi
for tool in wixl wixl-heat; do
  command -v "$tool" >/dev/null || { echo "build-msi: $tool is missing (package wixl; see tools/setup-debian.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every file of the zip but the programs (named in the .wxs), one component each.
(cd "$stage" && find ./* -type f ! -name '*.exe' ! -name '*.scr' | sed 's|^\./||' | LC_ALL=C sort |
  wixl-heat --prefix "" --directory-ref INSTALLFOLDER --var var.Stage \
    --component-group Files --win64) >"$work/files.wxs"
# wixl finds the files by paths relative to the folder it runs in. It says nothing in its
# status of an installer it could not write (a folder that is not there): the file is
# looked for instead.
mkdir -p "$(dirname "$output")"
rm -f "$output"
(cd "$stage" && wixl --arch x64 -D Version="$version" -D Stage=. -D Win64=yes \
  -o "$output" "$OLDPWD/packaging/windows/smokedots.wxs" "$work/files.wxs")
if [ ! -s "$output" ]; then
  echo "build-msi: wixl wrote no $output" >&2
  exit 1
fi
echo "build-msi: $output" >&2
