#!/usr/bin/env bash
# The source checks of CI, after a build in build/ (clang-tidy reads its compile_commands.json):
# clang-format over the whole tree (a second or two), and clang-tidy over the C++ files of the game,
# its tests and its benchmarks (src/, tests/, bench/) that this change touches, since the whole tree
# would cost a 2-core machine a quarter of an hour. A change is what
# lies between LINT_BASE (default: where the branch left origin/main, or the commit before) and the
# working tree. Reports every finding and exits 1 on any. `--format`: clang-format only (the test
# Source.FormattedByClangFormat, so that the suite run before every landing catches it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
status=0

if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "lint: clang-format would change the files above: run clang-format -i on them" >&2
  status=1
fi
if [ "${1:-}" = "--format" ]; then exit $status; fi

base="${LINT_BASE:-}"
if [ -z "$base" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  base="$(git merge-base HEAD origin/main 2>/dev/null || true)"
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then base="$(git rev-parse -q --verify HEAD~1 || true)"; fi
fi
if [ -n "$base" ]; then
  mapfile -t changed < <(git diff --name-only --diff-filter=AM "$base" -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp' | grep -v '^src/.*/web/')
else
  mapfile -t changed < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp' | grep -v '^src/.*/web/')
fi
# Only what this build compiles (the browser's entry files are the browser build's).
checked=()
for f in "${changed[@]}"; do
  if [ -f "$f" ] && grep -q "\"file\": \"$PWD/$f\"" build/compile_commands.json; then checked+=("$f"); fi
done
if [ ${#checked[@]} -gt 0 ]; then
  echo "lint: clang-tidy on ${#checked[@]} changed file(s)"
  out="$(printf '%s\n' "${checked[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p build --quiet \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error 2>/dev/null || true)"
  if printf '%s' "$out" | grep -qE '(warning|error):'; then
    printf '%s\n' "$out"
    echo "lint: clang-tidy found the problems above" >&2
    status=1
  fi
fi
exit $status
