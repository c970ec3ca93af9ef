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
  scdoc help2man man-db dpkg-dev file
  emscripten node-acorn binaryen chromium
  lintian desktop-file-utils appstream mandoc console-setup-linux
  debhelper mmdebstrap xscreensaver shared-mime-info xdg-utils libglib2.0-bin
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
echo "setup: installing ${missing[*]}"
run_as_root apt-get update -qq
run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
