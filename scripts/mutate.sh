#!/usr/bin/env bash
# Mutation check: applies each small fault of the table below to a scratch copy of the tree,
# rebuilds, runs the whole native suite, and reports whether some test caught it ("killed") or
# none did ("SURVIVED": a gap in the tests). Not part of CI: it rebuilds once per mutation.
#
#   bash scripts/mutate.sh            every mutation
#   bash scripts/mutate.sh 3          only the third
#   JOBS=4 bash scripts/mutate.sh     build and test with 4 jobs (default: all cores)
#
# A mutation whose text is no longer in its file is reported as "stale": mend the table.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}
only=${1:-}

# file | text to find (exactly once) | text to put instead | what the fault is
mutations=(
  "src/flow/counters.cpp|UpdateScore(GainBig_Score);|UpdateScore(GainSmall_Score);|a praise word earns only the small gain"
  "src/special/special_item.cpp|ScoreManager::Instance()->UpdateScore(ScoreManager::GainSmall_Score);|(void)0;|a placed special item scores nothing"
  "src/rewards/unlockable_poper.cpp|if (Application::DevKeys() && Input::GetKeyDown(\"s\"))|if (Input::GetKeyDown(\"s\"))|S opens the popups without --dev-keys"
  "src/app/publisher_setup.cpp|config.firstInterstitialAfter = settings.firstInterstitialAfter;||the project's first-interstitial delay never reaches the kit"
  "src/app/publisher_setup.cpp|config.minSecondsBetweenInterstitials = settings.minSecondsBetweenInterstitials;||the project's interval between interstitials never reaches the kit"
  "src/app/main.cpp|if (options.headless && wantsPictures) {|if (false) {|a headless run promises a screenshot it never writes"
  "src/box/over_flow_collider.cpp|            FoodOverflow = true;|            FoodOverflow = false;|the overflow warning never counts as shown"
  "src/flow/player_settings.h|store.GetInt(key, 1) != 0|store.GetInt(key, 0) != 0|a setting missing from the save reads as off"
  "src/content/sound_library.cpp|        if (!sound.empty() && !bank.sounds.contains(sound))|        if (false)|a feedback player or button may name a sound that does not exist"
  "src/content/scene_reader.cpp|m_r.Bad(name, \"unknown value \\\"\" + *text + \"\\\"\");|(void)text;|a scene field may name no value of its enumeration"
  "src/platform/sqlite/sqlite_store.cpp|            m_failed.store(true, std::memory_order_release);|            (void)0;|a failed write on the save's writer thread is never reported"
  "scripts/check_layers.py|    found += [f\"{circle}: the headers include each other\" for circle in cycles(graph)]|    pass|headers that include each other in a circle pass the layer check"
)

scratch=$(mktemp -d)
cleanup() {
  git -C "$root" worktree remove --force "$scratch/tree" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
git -C "$root" worktree add --detach --quiet "$scratch/tree" HEAD
# The scratch tree gets the working tree's uncommitted changes too, so that a table being mended is
# tried against the code as it stands.
git -C "$root" diff HEAD | (cd "$scratch/tree" && git apply --allow-empty 2>/dev/null || true)
tree="$scratch/tree"
echo "mutate: building the unmutated tree once..."
cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIFFIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$tree/build" --parallel "$jobs" >/dev/null

survived=0
stale=0
i=0
for m in "${mutations[@]}"; do
  i=$((i + 1))
  [ -n "$only" ] && [ "$only" != "$i" ] && continue
  IFS='|' read -r file find put why <<<"$m"
  count=$(FIND="$find" python3 -c 'import os,sys; print(open(sys.argv[1]).read().count(os.environ["FIND"]))' "$tree/$file")
  if [ "$count" != 1 ]; then
    printf '%2d  stale     %s (%s: the text is found %s times)\n' "$i" "$why" "$file" "$count"
    stale=$((stale + 1))
    continue
  fi
  FIND="$find" PUT="$put" python3 -c '
import os, sys
p = sys.argv[1]
s = open(p).read()
open(p, "w").write(s.replace(os.environ["FIND"], os.environ["PUT"], 1))' "$tree/$file"
  if ! cmake --build "$tree/build" --parallel "$jobs" >"$scratch/build.log" 2>&1; then
    status=killed detail="it does not build"
  elif ctest --test-dir "$tree/build" --parallel "$jobs" --timeout 600 >"$scratch/test.log" 2>&1; then
    status=SURVIVED detail="every test passed"
    survived=$((survived + 1))
  else
    failing=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$scratch/test.log")
    status=killed detail="$(echo "$failing" | wc -l) failing, first $(echo "$failing" | head -1)"
  fi
  printf '%2d  %-9s %s (%s)\n' "$i" "$status" "$why" "$detail"
  git -C "$tree" checkout --quiet -- "$file"
done
cmake --build "$tree/build" --parallel "$jobs" >/dev/null 2>&1 || true
echo "mutate: $survived survived, $stale stale"
[ "$survived" -eq 0 ] && [ "$stale" -eq 0 ]
