#!/usr/bin/env bash
# Fetches the Debian source packages the browser build compiles with emcc into $1 (default
# build-web/src). Each package is fetched once: a second run finds its folder and does nothing.
# A deb-src entry is added beside the machine's own package sources for the download and removed
# again afterwards, so the machine's package setup is left as it was.
set -euo pipefail
dest=${1:-build-web/src}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

packages=(libsdl2 bullet sqlite3 libsdl2-ttf freetype)
missing=()
for p in "${packages[@]}"; do
  [ -f "$dest/$p.done" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
entry=/etc/apt/sources.list.d/tiffin-web-src.sources
cleanup() { $SUDO rm -f "$entry" /etc/apt/sources.list.d/tiffin-web-src.list; }
trap cleanup EXIT

# The deb-src twin of every deb source the machine already has, in either file format.
tmp=$(mktemp)
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -e 's/^Types:.*$/Types: deb-src/' "$f" >>"$tmp"
  echo >>"$tmp"
done
$SUDO install -m 644 "$tmp" "$entry"
rm -f "$tmp"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/tiffin-web-src.list >/dev/null
fi
echo "Fetching sources: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 update -qq
for p in "${missing[@]}"; do
  work=$(mktemp -d "$dest/.fetch-XXXXXX")
  chmod 755 "$work"  # apt hands the download to its own unprivileged user
  (cd "$work" && apt-get -o Acquire::Retries=3 source -qq "$p" >/dev/null)
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  rm -rf "${dest:?}/$p"
  mv "$dir" "$dest/$p"
  rm -rf "$work"
  touch "$dest/$p.done"
done
