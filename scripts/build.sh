#!/usr/bin/env bash
# Configures and builds Tiffin in build/ (Release with debug info). Every warning is an error;
# TIFFIN_WERROR=OFF builds anyway (a compiler whose warnings we have not met). JOBS sets the
# parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTIFFIN_WERROR="${TIFFIN_WERROR:-ON}" >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}"
