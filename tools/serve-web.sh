#!/usr/bin/env bash
# Serves the web page built by tools/build-web.sh on the loopback only and prints its URL.
# Usage: tools/serve-web.sh [PORT]   (default 8070; stop it with Ctrl+C)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8070}
site=build-web/site
if [ ! -f "$site/index.html" ]; then
  echo "serve-web: $site is missing; run tools/build-web.sh first" >&2
  exit 1
fi
echo "serve-web: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
