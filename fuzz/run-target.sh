#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus, with its dictionary when there is one. New inputs and
# crash files go to WORK/NAME (never into the seed corpus); --fresh starts that folder empty.
# usage: run-target.sh [--fresh] BINARY NAME WORK [libFuzzer flags...]
set -euo pipefail
fresh=0
if [ "${1:-}" = "--fresh" ]; then fresh=1; shift; fi
bin=$1 name=$2 work=$3/$2
shift 3
here=$(cd "$(dirname "$0")" && pwd)
[ $fresh = 1 ] && rm -rf "$work"
mkdir -p "$work/corpus"
args=(-artifact_prefix="$work/" "$@")
[ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
dirs=("$work/corpus")
[ -d "$here/corpus/$name" ] && dirs+=("$here/corpus/$name")
exec "$bin" "${args[@]}" "${dirs[@]}"
