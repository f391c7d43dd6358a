#!/usr/bin/env bash
# Records again the sessions kept in tests/app/recordings/ (a regular box, a special box, a day's last
# box through the showcase), played by the bot in a real window (real frame times) under Xvfb, and
# writes the trace each replays to. Run it when the game's screens or camera moved so far that the
# kept taps no longer play their box (the KeptRecording test says so).
#
# The kept sessions were played by hand (tiffin --record in a window, from the same saves as
# at_box below): a person's timing and mistakes are what the bot never makes. Prefer playing them
# again by hand; this script is the quick way back to sessions that play their boxes.
#   bash scripts/record-kept-sessions.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tiffin=$build/src/tiffin
out=$root/tests/app/recordings
work=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
command -v Xvfb >/dev/null || { echo "needs Xvfb (Debian package xvfb)" >&2; exit 1; }
Xvfb :93 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=:93
# A save at a given box of a given day: a recording of no frames that starts from it, replayed
# into the folder, leaves exactly that save there.
at_box() {  # dir day box
    "$tiffin" --headless --frames 1 --data-dir "$work/probe" --record "$work/probe.rec" >/dev/null
    python3 - "$work/probe.rec" "$work/at.rec" "$2" "$3" <<'PY'
import json, sys
head = json.loads(open(sys.argv[1]).readline())
day, box = int(sys.argv[3]), int(sys.argv[4])
head["save"] = {"DayNumber": day, "SceneIndex": day, "MiniLevelNumber": box, "Coins": 20 * (day - 1),
                "GlobalLevelNumber": 4 * (day - 1) + box}
open(sys.argv[2], "w").write(json.dumps(head) + "\n" + json.dumps({"end": 0, "quit": False}) + "\n")
PY
    "$tiffin" --headless --replay "$work/at.rec" --data-dir "$1" >/dev/null
}
record() {  # name dir frames
    "$tiffin" --autoplay --data-dir "$2" --record "$out/$1.rec" --frames "$3" >/dev/null 2>&1
}
mkdir -p "$work/regular" && record regular_box "$work/regular" 1500
at_box "$work/special" 2 4 && record special_box "$work/special" 2400
at_box "$work/showcase" 1 4 && record showcase "$work/showcase" 8000
TIFFIN_REFRESH_RECORDINGS=1 "$build/tests/tiffin_tests" --gtest_filter='*KeptRecording*'
