#!/usr/bin/env bash
# Instructions of a headless run counted by valgrind's callgrind (hardware counters are not
# available on every machine): per game second for autoplayed days, and for a start to the first
# day loaded. Each run gets a fresh data directory; `--warm` first makes one validated launch in
# it, so the counted launch is one that trusts its assets, as every launch after the first does
# (the built game trusts the shipped assets from its first launch on, by the build's stamp).
#
#   bench/instructions.sh [--warm] BINARY days N     instructions per game second of N days
#   bench/instructions.sh [--warm] BINARY start      instructions of a start to the first day
set -euo pipefail
warm=0
if [[ "${1:-}" == "--warm" ]]; then warm=1; shift; fi
bin=${1:?binary}; what=${2:?days N or start}
data=$(mktemp -d); out=$(mktemp); trap 'rm -rf "$data" "$out"' EXIT
if [[ $warm == 1 ]]; then "$bin" --headless --data-dir "$data" --frames 1 >/dev/null; fi
case "$what" in
  days) args=(--headless --autoplay --days "${3:?N}") ;;
  start) args=(--headless) ;;
  *) echo "usage: $0 [--warm] BINARY days N | start" >&2; exit 2 ;;
esac
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "${args[@]}" --data-dir "$data" >"$out" 2>&1
ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out")
game=$(sed -n 's/.*Stopped after [0-9]* frames (\([0-9.]*\) s).*/\1/p' "$out")
echo "instructions: $ir"
echo "game seconds: $game"
if [[ "$what" == days ]]; then
  awk -v ir="$ir" -v g="$game" 'BEGIN { if (g > 0) printf "instructions per game second: %.0f\n", ir / g }'
fi
