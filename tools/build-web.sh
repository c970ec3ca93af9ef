#!/usr/bin/env bash
# Builds the web page into build-web/site/: the show compiled to WebAssembly with Debian's
# emscripten (no emscripten port is used, so nothing is downloaded), the page from web/,
# and the bundled scenes from examples/. The folder can be served by any static server
# (tools/serve-web.sh serves it on 127.0.0.1). Arguments go to CMake; SMOKEDOTS_WEB_BUILD
# names another build folder (the site is then in its site/), for example
#   SMOKEDOTS_WEB_BUILD=build-web-plain tools/build-web.sh -DSMOKEDOTS_WEB_SIMD=OFF
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcmake >/dev/null; then
  echo "build-web: emcmake is missing (Debian's emscripten package; see tools/setup-debian.sh)" >&2
  exit 1
fi
# Debian's emscripten finds Debian's node-acorn only through NODE_PATH when the node on
# PATH is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build=${SMOKEDOTS_WEB_BUILD:-build-web}
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSMOKEDOTS_TESTS=OFF \
  -DSMOKEDOTS_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "${SMOKEDOTS_JOBS:-4}"

site=$build/site
rm -rf "$site"
mkdir -p "$site/scenes"
cp web/index.html web/*.css web/*.js web/manifest.webmanifest "$build/smokedots.js" "$build/smokedots.wasm" "$site"/
cp -r web/icons "$site"/
# The scene studio's modules.
mkdir -p "$site/studio"
cp web/studio/*.js web/studio/*.css "$site/studio/"
cp examples/*.scene "$site/scenes/"
# The scene format page, from the document in docs/.
node tools/web-format-page.mjs docs/scene-format.md >"$site/scene-format.html"
# The scene menu's list, in file-name order.
(cd examples && printf '%s\n' *.scene) |
  sed 's/.*/"&"/' | paste -sd, - | sed 's/^/[/; s/$/]/' >"$site/scenes/index.json"
# The service worker's list of files, and smokedots.html: the page in one file for file://.
node tools/web-bundle.mjs "$site"
echo "build-web: the site is in $site (and in one file: $site/smokedots.html)"
