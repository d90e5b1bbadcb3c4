#!/usr/bin/env bash
# The browser test as `make test` runs it: builds the page, makes sure of chromium and
# playwright-core, then runs tests/browser/phone_test.mjs. Where the machine cannot run it (no
# browser toolchain, no chromium, no npm) it says so in a line of its own and exits 0, unless
# MORVANE_WEB_TEST=required; a failing check always fails.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
not_run() {
  echo "browser test: NOT RUN on this machine: $*"
  if [ "${MORVANE_WEB_TEST:-}" = required ]; then exit 1; fi
  exit 0
}
site=$("$repo/tools/web-build.sh")
case $? in
  0) ;;
  3) not_run "no browser toolchain (see the lines above)" ;;
  *) echo "browser test: the browser build failed"; exit 1 ;;
esac
modules=$("$repo/tools/web-test-deps.sh")
[ $? -eq 0 ] || not_run "no chromium or no playwright-core (see the lines above)"
out=$(mktemp -d /tmp/morvane-browser-XXXXXX)
node "$repo/tests/browser/phone_test.mjs" "$site" "$modules" "$out"
