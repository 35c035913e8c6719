#!/usr/bin/env bash
# Builds the game for a browser into build/web: index.html, duskrover.js, .wasm and .data.
# The libraries come from scripts/web_deps.sh (built once, cached); the interface atlases
# from the desktop build's art step, which the page packs as they are.
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
cd "$root"
# emscripten's JavaScript tools need Debian's node modules (acorn), which a node installed
# from elsewhere does not look in.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
libs="$(JOBS="$jobs" scripts/web_deps.sh)"
eval "$(grep -E '^DR_WEB_[A-Z0-9]+=' <<<"$libs")"

cmake --preset release >/dev/null
cmake --build --preset release --target dr_art -j "$jobs" >/dev/null

emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDR_WEB_SDL2="$DR_WEB_SDL2" -DDR_WEB_BULLET="$DR_WEB_BULLET" -DDR_WEB_SQLITE="$DR_WEB_SQLITE" \
  -DDR_WEB_ART="$root/build/release/art" -DDR_WEB_OUT="$root/build/web" \
  -DDR_WERROR="${DR_WERROR:-OFF}" >/dev/null
cmake --build build/web-cmake -j "$jobs" --target duskrover
ls -l build/web
