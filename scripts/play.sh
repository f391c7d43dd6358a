#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to tiffin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/tiffin "$@"
