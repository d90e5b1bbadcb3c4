#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer tree for a while, several at once, and fails if any of them
# crashes. New inputs stay in TREE/fuzz-work/<target>/corpus between runs, so longer campaigns
# build on shorter ones; a crash leaves its input there as crash-<hash>.
# usage: run-all.sh TREE SECONDS JOBS
set -uo pipefail
tree=$(cd "${1:?tree}" && pwd) seconds=${2:-60} jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$tree/fuzz-work
mkdir -p "$work"
targets=()
for b in "$tree"/fuzz_*; do [ -x "$b" ] && targets+=("$(basename "$b")"); done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $tree (the tree must be built with clang and sanitizers)" >&2
  exit 1
fi
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c '
  name=${1#fuzz_}
  bash "$2/run-target.sh" "$3/$1" "$name" "$4" -max_total_time="$5" -timeout=20 -rss_limit_mb=2048 \
    > "$4/$name.log" 2>&1
  echo "$?" > "$4/$name.rc"' _ {} "$here" "$tree" "$work" "$seconds"
failed=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  rc=$(cat "$work/$name.rc" 2>/dev/null || echo 1)
  runs=$(grep -oE '^Done [0-9]+ runs in [0-9]+ second' "$work/$name.log" | tail -1)
  corpus=$(ls "$work/$name/corpus" | wc -l)
  if [ "$rc" = 0 ]; then
    printf '  %-16s ok     %s, corpus %d\n' "$name" "${runs:-?}" "$corpus"
  else
    failed=1
    printf '  %-16s FAILED (exit %s), see %s\n' "$name" "$rc" "$work/$name.log"
    ls "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* "$work/$name"/oom-* 2>/dev/null | sed 's/^/    /'
  fi
done
exit $failed
