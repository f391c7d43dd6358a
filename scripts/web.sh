#!/usr/bin/env bash
# Tiffin in the browser: installs what is missing, builds the WebAssembly page into build-web/ and
# serves it on 127.0.0.1.
#
#   bash scripts/web.sh                 build, then serve (the line to open is printed)
#   bash scripts/web.sh --build-only    build only (CI)
#   bash scripts/web.sh --test          build, run the engine's unit tests under node and the
#                                       page test in headless Chromium
#   bash scripts/web.sh --port N        serve on port N (default 8080)
#
# build-web/ keeps the fetched source packages (src/), the libraries built from them (deps/), the
# game's build (game/), the served page (game/page/), the page test's tools (tools/) and its last
# screenshot (page-test.png): a second run rebuilds only what changed. The page takes the command
# line's options as address parameters: index.html?autoplay=1&days=1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=serve
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) mode=build ;;
    --test) mode=test ;;
    --port) port=${2:?--port needs a number}; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh

out="$root/build-web"
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
export JOBS=$jobs
# emscripten's optimiser runs on node and needs the acorn parser that Debian installs there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

bash scripts/web/fetch-sources.sh "$out/src"
bash scripts/web/build-deps.sh "$out/src" "$out/deps"

if [ ! -f "$out/game/build.ninja" ]; then
  emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIFFIN_WEB_DEPS="$out/deps" \
    -DTIFFIN_BUILD_TESTS=$([ "$mode" = test ] && echo ON || echo OFF) \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; echo "web.sh: configuring the browser build failed" >&2; exit 1; }
elif [ "$mode" = test ]; then
  cmake "$out/game" -DTIFFIN_BUILD_TESTS=ON >/dev/null
fi
targets=(tiffin_page)
[ "$mode" = test ] && targets+=(tiffin_node_tests)
cmake --build "$out/game" --parallel "$jobs" --target "${targets[@]}"
page="$out/game/page"
# The page's files are named by their contents (index.<hash>.wasm); each beside its compressed copies.
size_of() {  # kind: the file's KiB, and what the browser fetches of it (Brotli)
  local f
  f=$(find "$page" -maxdepth 1 -name "index.*.$1" | head -n 1)
  [ -n "$f" ] || { echo "no $1 file"; return; }
  if [ -f "$f.br" ]; then echo "$(du -k "$f" | cut -f1) KiB $1, $(du -k "$f.br" | cut -f1) KiB over the wire"
  else echo "$(du -k "$f" | cut -f1) KiB $1"; fi
}
echo "Page: $page/index.html ($(size_of wasm); $(size_of data))"

case "$mode" in
  build) ;;
  test)
    # The engine's unit tests, on emscripten's libc++ and node. Some start processes (a stand-in
    # for the desktop's browser opener, a child killed in the middle of a save), which a page
    # cannot; others ask for the save's writer thread, and the page runs on one thread (its store
    # writes inline, as the Inline cases test).
    node --no-experimental-fetch "$out/game/tiffin_node_tests.js" \
      --gtest_filter=-ApplicationOpenURLTest.StartsTheBrowserWithTheAddressAsItsOnlyArgument:*FlushedValuesSurviveAKilledProcess*:*/OnWriterThread:SqliteStoreTest.TheWriterThread* \
      | tee "$out/node-tests.log"
    # A run that ran nothing is a failure too.
    grep -q '^\[  PASSED  \] [1-9]' "$out/node-tests.log" || { echo "web.sh: the node tests ran no test" >&2; exit 1; }
    tools="$out/tools"
    if ! cmp -s scripts/web/package.json "$tools/package.json" || [ ! -d "$tools/node_modules" ]; then
      rm -rf "$tools" && mkdir -p "$tools" && cp scripts/web/package.json "$tools/"
      (cd "$tools" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
    fi
    # With a native build beside it, the page's downloaded recording is replayed by it too.
    [ -x "$root/build/src/tiffin" ] && export TIFFIN_NATIVE=${TIFFIN_NATIVE:-$root/build/src/tiffin}
    node scripts/web/browser-test.mjs "$page" "$tools" "$out/page-test.png"
    ;;
  serve)
    echo "Open http://127.0.0.1:$port/index.html (autoplay: http://127.0.0.1:$port/index.html?autoplay=1) - Ctrl+C stops"
    exec node scripts/web/serve.mjs "$page" "$port"
    ;;
esac
