#!/usr/bin/env bash
# Installs what smokedots needs to build, run and test on Debian 12, when it is missing.
# Runs apt-get as root, or through sudo for another user.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libxext-dev zlib1g-dev libpng-dev libgif-dev libhwy-dev
  libgtest-dev libbenchmark-dev nlohmann-json3-dev neovim
  clang-14 libclang-rt-14-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick tmux python3-pil
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg gifsicle
  scdoc help2man man-db dpkg-dev file zip unzip
  emscripten node-acorn binaryen chromium
  lintian desktop-file-utils appstream mandoc console-setup-linux
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 wine
  wixl
  debhelper mmdebstrap xscreensaver shared-mime-info xdg-utils libglib2.0-bin
)

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The Windows build compiles SDL2, libpng, giflib and Highway from Debian's own source
# packages (tools/build-windows.sh, `apt-get source`): a deb-src entry for each of the
# machine's own deb entries, in a list of its own, so that the mirrors are the machine's.
deb_src_list=/etc/apt/sources.list.d/smokedots-deb-src
update_needed=no
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # Each deb822 stanza whose types include deb, with deb-src as its only type...
  stanzas=$(
    for sources in /etc/apt/sources.list.d/*.sources; do
      [ -e "$sources" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$sources"
    done
  )
  # ... and each one-line deb entry as a deb-src line.
  lines=$(sed -n 's/^deb[ \t]/deb-src /p' /etc/apt/sources.list 2>/dev/null || true)
  if [ -n "$stanzas" ]; then
    printf '%s\n' "$stanzas" | run_as_root tee "$deb_src_list.sources" >/dev/null
    update_needed=yes
  fi
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | run_as_root tee "$deb_src_list.list" >/dev/null
    update_needed=yes
  fi
  if [ "$update_needed" = yes ]; then
    echo "setup: added deb-src entries for the machine's own apt sources ($deb_src_list.*)"
  fi
fi
# Entries without their index (added, but apt-get update not run since) need it too.
if ! apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Package:'; then
  update_needed=yes
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  if [ "$update_needed" = yes ]; then
    run_as_root apt-get update -qq
  fi
  echo "setup: every package is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
run_as_root apt-get update -qq
run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
