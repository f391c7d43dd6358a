#!/usr/bin/env bash
# Installs the Debian packages the browser build needs: the emscripten toolchain and node, the
# tools that unpack source packages and generate SQLite's amalgamation, and Chromium for the page
# test. Does nothing when all are there.
set -euo pipefail
packages=(emscripten dpkg-dev tcl chromium fonts-dejavu-core libgtest-dev libgmock-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm by command: a node installed from elsewhere brings its own npm.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get -o DPkg::Lock::Timeout=900 update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
