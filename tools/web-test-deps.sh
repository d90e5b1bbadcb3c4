#!/usr/bin/env bash
# What the browser test needs beyond the browser build: Debian's chromium (in
# debian-packages-web.txt, installed through web-deps.sh --packages) and playwright-core from npm,
# installed once into a cache folder outside the clone. Prints that node_modules folder (the only
# line on stdout); exits 3 with the reason on stderr when either cannot be had here.
#   MORVANE_WEB_CACHE  cache root (default ${XDG_CACHE_HOME:-$HOME/.cache}/morvane-web)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${MORVANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvane-web}
# Pinned: the test drives the browser through this version's API.
playwright_version=1.66.1
dir="$root/node-playwright-$playwright_version"

log() { echo "web-test-deps: $*" >&2; }
"$here/web-deps.sh" --packages || {
  log "the Debian packages of tools/debian-packages-web.txt could not be installed"
  exit 3
}
command -v chromium >/dev/null || {
  log "no chromium after installing the packages"
  exit 3
}
command -v npm >/dev/null || {
  log "no npm on this machine (Node with npm is needed to install playwright-core)"
  exit 3
}
if [ ! -f "$dir/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$root"
  exec 9>"$root/.node-lock"
  flock 9
  if [ ! -f "$dir/node_modules/playwright-core/package.json" ]; then
    tmp=$(mktemp -d "$root/node.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    log "installing playwright-core $playwright_version"
    echo '{"private": true}' >"$tmp/package.json"
    # No browser download: the test drives Debian's chromium.
    if ! (cd "$tmp" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error \
      "playwright-core@$playwright_version" >&2); then
      log "npm could not install playwright-core $playwright_version"
      exit 3
    fi
    rm -rf "$dir"
    mv "$tmp" "$dir"
    trap - EXIT
  fi
  flock -u 9
fi
echo "$dir/node_modules"
