#!/usr/bin/env bash
# Installs the Debian packages Tiffin needs to build, test and run. Does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 clang-format clang-tidy
  libsqlite3-dev nlohmann-json3-dev libcli11-dev libglm-dev libbullet-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libsigc++-2.0-dev libxxhash-dev libmimalloc-dev
  libsdl2-dev libsdl2-ttf-dev libopenal-dev libstb-dev fonts-dejavu-core libgles-dev libegl-dev
  libegl-mesa0 libgl1-mesa-dri
  # The browser build (scripts/web.sh): emscripten, the tools that unpack source packages and make
  # SQLite's amalgamation, fonttools to cut the font down, Chromium for the page test and the
  # sqlite3 shell with which it reads the save out of the browser's storage.
  emscripten dpkg-dev tcl fonttools chromium sqlite3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm by command: a node installed from elsewhere brings its own npm.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get -o DPkg::Lock::Timeout=900 update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
