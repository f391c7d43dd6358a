#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# clang-format over the tree and clang-tidy over the changed files report nothing.
bash scripts/lint.sh
# The same suite and a ten-day run again under AddressSanitizer and UBSan: any report fails.
bash scripts/sanitize.sh
# The browser build: the engine's unit tests under node, then the page played in headless Chromium.
bash scripts/web.sh --test
