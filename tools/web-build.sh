#!/usr/bin/env bash
# `make web`: the browser build into build-web/ (the page in build-web/site/), with the toolchain
# and libraries of tools/web-deps.sh. Prints each file of the page with its size and its gzip
# size, and the first load's whole transfer.
#   MORVANE_WEB_JOBS  compile jobs (default: the machine's cores)
# Exits 3 when the toolchain cannot be had here (the reason is printed), 1 when the build fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out="$repo/build-web"
jobs=${MORVANE_WEB_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
log() { echo "web: $*" >&2; }

if ! prefix=$(MORVANE_WEB_JOBS=$jobs "$repo/tools/web-deps.sh"); then
  log "the browser toolchain (emscripten, Bullet and FreeType built for it) cannot be had on this machine"
  exit 3
fi
werror=OFF
[ -n "${CI:-}" ] && werror=ON
if [ ! -f "$out/build.ninja" ] || ! grep -q "MORVANE_WEB_LIBS:.*=$prefix\$" "$out/CMakeCache.txt" 2>/dev/null; then
  emcmake cmake -S "$repo" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DMORVANE_WEB_LIBS=$prefix" \
    "-DMORVANE_WERROR=$werror" >"$out.configure.log" 2>&1 || {
    cat "$out.configure.log" >&2
    log "configuring the browser build failed"
    exit 1
  }
  rm -f "$out.configure.log"
fi
cmake --build "$out" -j "$jobs" >&2 || {
  log "the browser build failed"
  exit 1
}
total=0
total_gzip=0
printf 'web: %-14s %10s %10s\n' file bytes gzip >&2
for f in index.html page.css page.js morvane.js morvane.wasm morvane.data; do
  raw=$(stat -c %s "$out/site/$f")
  gz=$(gzip -9 -c "$out/site/$f" | wc -c)
  total=$((total + raw))
  total_gzip=$((total_gzip + gz))
  printf 'web: %-14s %10d %10d\n' "$f" "$raw" "$gz" >&2
done
printf 'web: %-14s %10d %10d  (the first load, fonts and data included)\n' total "$total" "$total_gzip" >&2
echo "$out/site"
