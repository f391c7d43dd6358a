#!/usr/bin/env bash
# Seeds a corpus directory for asset_loader_fuzz with every shipped asset file (one file each,
# named after its path so that nothing is overwritten).
set -euo pipefail
corpus="${1:?usage: seed_corpus.sh CORPUS_DIR}"
cd "$(dirname "$0")/.."
mkdir -p "$corpus"
find assets -name '*.json' | while read -r f; do cp "$f" "$corpus/$(echo "${f#assets/}" | tr '/' '_')"; done
cp fuzz/crashes/*.json "$corpus/" 2>/dev/null || true
echo "seeded $(ls "$corpus" | wc -l) files into $corpus"
