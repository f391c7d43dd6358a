#!/usr/bin/env bash
# The long reliability runs, with their figures (the short runs of the same tests are in ctest):
#   - crash safety: the real binary killed with SIGKILL at random moments, 1000 times over one save
#     directory, the save checked after every kill, then one whole day played;
#   - the monkey: a million frames of random input over several days, invariants checked each frame;
#   - a short fuzz run of the asset loaders, when the fuzz build (build-fuzz/, clang) is there.
# Usage: scripts/reliability.sh [BUILD_DIR]   (default build/; KILLS, MONKEY_FRAMES, FUZZ_SECONDS
# override the sizes)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tests="$build/tests/tiffin_tests"
[ -x "$tests" ] || { echo "reliability: build the tests first ($tests is missing)" >&2; exit 2; }
status=0

echo "== crash safety: ${KILLS:-1000} kills"
start=$SECONDS
TIFFIN_KILLS="${KILLS:-1000}" "$tests" --gtest_filter='CrashSafety.*' --gtest_brief=1 | grep -E '^crash safety:|Failure|FAILED' || status=1
echo "   ($((SECONDS - start)) s)"

echo "== monkey: ${MONKEY_FRAMES:-1000000} frames"
start=$SECONDS
TIFFIN_MONKEY_FRAMES="${MONKEY_FRAMES:-1000000}" "$tests" --gtest_filter='Monkey.*' --gtest_brief=1 | grep -E '^monkey:|Failure|FAILED|^  ' || status=1
echo "   ($((SECONDS - start)) s)"

fuzz=build-fuzz/fuzz/asset_loader_fuzz
if [ -x "$fuzz" ]; then
    echo "== fuzz: asset loaders for ${FUZZ_SECONDS:-60} s"
    corpus="$(mktemp -d)"
    trap 'rm -rf "$corpus"' EXIT
    bash fuzz/seed_corpus.sh "$corpus/seeds" >/dev/null
    if "$fuzz" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=65536 -dict=fuzz/asset_loader_fuzz.dict -print_final_stats=1 \
           "$corpus/seeds" 2>"$corpus/log"; then
        grep -E '^stat::number_of_executed_units|^Done' "$corpus/log" || true
        echo "   no crash"
    else
        grep -E 'ERROR|SUMMARY|Test unit written' "$corpus/log" || tail -n 20 "$corpus/log"
        status=1
    fi
else
    echo "== fuzz: skipped ($fuzz not built; see fuzz/CMakeLists.txt)"
fi
exit $status
