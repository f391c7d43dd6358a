#!/usr/bin/env bash
# The sanitizer build: AddressSanitizer and UndefinedBehaviorSanitizer with no recovery, so any
# report fails the run. Builds the tests and the game (no benchmarks) into build-asan/ at -O1,
# runs the whole test suite under it, then a ten-day autoplay run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DTIFFIN_SANITIZE=ON -DTIFFIN_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-asan --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
./build-asan/src/tiffin --headless --autoplay --days 10 --data-dir "$data" | tail -n 3
