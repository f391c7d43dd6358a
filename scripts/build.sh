#!/usr/bin/env bash
# Configures and builds Tiffin in build/ (Release with debug info). TIFFIN_WERROR=ON (as CI sets
# it) makes every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTIFFIN_WERROR="${TIFFIN_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
