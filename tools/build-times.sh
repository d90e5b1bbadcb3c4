#!/usr/bin/env bash
# Build-time figures of one or more source trees, measured the same way, one tree after the other
# (interleaved when --repeat is above 1) so that two versions can be compared in one run:
#
#   tools/build-times.sh [--repeat N] [--jobs N] [TREE...]     (default: this tree)
#
# For each tree: a full build from an empty build folder without ccache (wall and CPU seconds),
# the rebuild after touching engine/core/Node.h (wall and CPU seconds, objects recompiled), the
# slowest translation units of the full build by CPU seconds, and what
# `#include "engine/core/Scene.h"` alone costs (compile seconds, preprocessed lines). A unit is one
# compile: a unity batch (named by its target and number) or a file built on its own; trees that cut
# their batches differently are still compared unit for unit. Build folders go under a temporary
# folder, not the trees.
set -euo pipefail

repeat=1
jobs=$(nproc)
trees=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) trees+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[ ${#trees[@]} -eq 0 ] && trees=("$(cd "$(dirname "$0")/.." && pwd)")

work=$(mktemp -d /tmp/morvane-build-times-XXXXXX)
trap 'rm -rf "$work"' EXIT
export CCACHE_DISABLE=1

# Each compile runs under this launcher, which notes its CPU seconds against the object it writes:
# a file's wall time says more about the machine's other load than about the file.
cat > "$work/timed-compile" <<'EOF'
#!/usr/bin/env bash
out=? prev=
for a in "$@"; do
  [ "$prev" = -o ] && out=$a
  prev=$a
done
exec /usr/bin/time -a -o "$MORVANE_TU_LOG" -f "%U %S $out" "$@"
EOF
chmod +x "$work/timed-compile"

calc() { awk "BEGIN { print $1 }"; }

measure() {  # tree label
  local tree=$1 label=$2 b="$work/$2"
  rm -rf "$b"
  export MORVANE_TU_LOG="$work/$label-tu.log"
  rm -f "$MORVANE_TU_LOG"
  cmake -S "$tree" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$work/timed-compile" -DCMAKE_C_COMPILER_LAUNCHER= >/dev/null
  local t0 t1 wall user sys
  read -r wall user sys < <(/usr/bin/time -f '%e %U %S' cmake --build "$b" -j "$jobs" 2>&1 >/dev/null | tail -1)
  local objs
  objs=$(awk 'NR>1 && $4 ~ /\.o$/' "$b/.ninja_log" | wc -l)
  printf '%s\tfull build\t%.1f s wall\t%.0f CPU-s\t%s objects\n' "$label" "$wall" "$(calc "$user + $sys")" "$objs"

  # The slowest translation units of that build (CPU seconds of their compile).
  awk '$3 ~ /\.o$/ {printf "%.2f %s\n", $1 + $2, $3}' "$MORVANE_TU_LOG" | sort -rn | head -5 |
    while read -r cpu obj; do
      printf '%s\t  slow TU\t%.1f CPU-s\t%s\n' "$label" "$cpu" \
        "$(echo "$obj" | sed -E 's#.*/__/##; s#CMakeFiles/([^/]+)\.dir/Unity/#\1: #; s#CMakeFiles/[^/]+\.dir/##; s#\.o$##')"
    done

  # Touch the node header and rebuild.
  local before
  before=$(awk 'NR>1' "$b/.ninja_log" | wc -l)
  touch "$tree/engine/core/Node.h"
  read -r wall user sys < <(/usr/bin/time -f '%e %U %S' cmake --build "$b" -j "$jobs" 2>&1 >/dev/null | tail -1)
  local rebuilt
  rebuilt=$(awk -v n="$before" 'NR>n+1 && $4 ~ /\.o$/' "$b/.ninja_log" | wc -l)
  printf '%s\ttouch Node.h\t%.1f s wall\t%.0f CPU-s\t%s objects recompiled\n' "$label" "$wall" \
    "$(calc "$user + $sys")" "$rebuilt"

  # One include of the scene header, compiled with the flags of an engine file but without the
  # precompiled header, so that the figure is what the header itself pulls in.
  local cmd
  cmd=$(python3 - "$b/compile_commands.json" <<'EOF'
import json, sys, shlex
for e in json.load(open(sys.argv[1])):
    if "morvane_engine.dir" in e["command"] and "cmake_pch" not in e["file"]:
        args = shlex.split(e["command"])
        out = []
        skip = False
        for a in args:
            if skip: skip = False; continue
            if a in ("-o", "-c", "-include"): skip = a != "-c"; continue
            if a == e["file"] or a.startswith(("-MD", "-MT", "-MF")): continue
            if a in ("-Winvalid-pch", "-fpch-preprocess"): continue
            out.append(a)
        print(" ".join(shlex.quote(a) for a in out)); break
EOF
)
  echo '#include "engine/core/Scene.h"' > "$work/only_scene.cpp"
  t0=$(date +%s.%N)
  (cd "$b" && eval "$cmd -fsyntax-only $work/only_scene.cpp")
  t1=$(date +%s.%N)
  local lines
  lines=$(cd "$b" && eval "$cmd -E $work/only_scene.cpp" | wc -l)
  printf '%s\tScene.h alone\t%.2f s\t%s preprocessed lines\n' "$label" "$(calc "$t1 - $t0")" "$lines"
  rm -rf "$b"
}

for ((r = 1; r <= repeat; r++)); do
  i=0
  for t in "${trees[@]}"; do
    i=$((i + 1))
    label="tree$i"
    [ "$repeat" -gt 1 ] && label="tree$i-run$r"
    echo "$label = $t ($(git -C "$t" rev-parse --short HEAD 2>/dev/null || echo '?'))" >&2
    measure "$t" "$label"
  done
done
