#!/usr/bin/env bash
# `make run`: a window when a display is there and the window backend was built (saving in the
# player's folder), else a headless run, which saves in the build's own folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && ./build/morvane --has-window >/dev/null 2>&1; then
  exec ./build/morvane "$@"
fi
exec ./build/morvane --headless --frames 600 --seed 1 --data-dir "${MORVANE_DATA_DIR:-build/run-data}" "$@"
