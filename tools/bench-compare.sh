#!/usr/bin/env bash
# Runs the benchmarks of two builds interleaved (A B, then B A, ...) so that both see the same load
# on a shared machine, and prints each figure's median over the runs with the ratio after/before.
#
# usage: tools/bench-compare.sh [--runs N] [--rounds R] [--only LIST] BEFORE_BUILD [AFTER_BUILD]
#   AFTER_BUILD defaults to build/ of this tree. LIST is a comma-separated choice of
#   round, strike, boot, window, render, render2 (default: round,strike,boot, and window,render,
#   render2 when DISPLAY is set; run under Xvfb for those: Xvfb :99 -screen 0 720x1280x24).
#   render2 is render_bench on two cores (LP_NUM_THREADS=2 taskset -c 0,1), a phone-like budget;
#   MORVANE_TWO_CORES=11,12 picks other cores for it on a shared machine.
# Every run of the game gets a fresh data folder.
set -uo pipefail
runs=3
rounds=1
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) break ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
before=${1:?usage: tools/bench-compare.sh [--runs N] [--rounds R] [--only LIST] BEFORE_BUILD [AFTER_BUILD]}
after=${2:-$root/build}
if [ -z "$only" ]; then
  only=round,strike,boot
  [ -n "${DISPLAY:-}" ] && only=$only,window,render,render2
fi
for b in "$before" "$after"; do
  [ -x "$b/bench_round_bench" ] || { echo "bench-compare: $b has no bench_round_bench" >&2; exit 2; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-compare-XXXXXX")
echo "bench-compare: $runs runs, before $before, after $after; figures in $out" >&2

has() { [[ ",$only," == *",$1,"* ]]; }

# Appends "metric value" lines for one build and one run to $out/<side>.txt.
run_one() {
  local side=$1 b=$2 run=$3 f=$out/$1.txt log=$out/$1.$3
  if has round; then
    "$b/bench_round_bench" --rounds "$rounds" --seed "$run" >"$log.round" 2>&1
    awk '/^== / { print "round." $2, $3 }' "$log.round" >>"$f"
  fi
  if has strike && [ -x "$b/bench_strike_bench" ]; then
    "$b/bench_strike_bench" --benchmark_format=csv >"$log.strike" 2>/dev/null
    # name,iterations,real_time,cpu_time,time_unit,...
    awk -F, '/^"BM_StrikeFrame/ { print "strike.real.ms", $3; print "strike.cpu.ms", $4 }' "$log.strike" >>"$f"
  fi
  if has strike && [ -x "$b/bench_cut_bench" ]; then
    "$b/bench_cut_bench" --benchmark_format=csv >"$log.cut" 2>/dev/null
    awk -F, '/^"BM_CutPieces/ { print "cut.cpu.ms", $4 }' "$log.cut" >>"$f"
  fi
  if has boot; then
    local d t0 t1
    d=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-data-XXXXXX")
    t0=$(date +%s%N)
    "$b/morvane" --headless --frames 1 --data-dir "$d" >/dev/null 2>&1
    t1=$(date +%s%N)
    rm -rf "$d"
    echo "boot.process.ms $(( (t1 - t0) / 1000000 ))" >>"$f"
  fi
  if has window && [ -n "${DISPLAY:-}" ]; then
    local d
    d=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-data-XXXXXX")
    timeout 60 "$b/morvane" --frames 1 --screenshot "$d/shot.png" --data-dir "$d" >"$log.window" 2>&1
    rm -rf "$d"
    sed -n 's/.*first frame presented after \([0-9.]*\) ms.*/window.first.ms \1/p' "$log.window" >>"$f"
  fi
  if has render && [ -n "${DISPLAY:-}" ] && [ -x "$b/bench_render_bench" ]; then
    "$b/bench_render_bench" >"$log.render" 2>&1
    awk '/^== / { print $2, $3 }' "$log.render" >>"$f"
  fi
  if has render2 && [ -n "${DISPLAY:-}" ] && [ -x "$b/bench_render_bench" ]; then
    LP_NUM_THREADS=2 taskset -c "${MORVANE_TWO_CORES:-0,1}" "$b/bench_render_bench" >"$log.render2" 2>&1
    awk '/^== / { sub(/^render\./, "render2.", $2); print $2, $3 }' "$log.render2" >>"$f"
  fi
}

for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    run_one before "$before" "$i"; run_one after "$after" "$i"
  else
    run_one after "$after" "$i"; run_one before "$before" "$i"
  fi
  echo "bench-compare: run $i of $runs done" >&2
done

python3 - "$out/before.txt" "$out/after.txt" <<'EOF'
import statistics, sys
def load(path):
    d = {}
    try:
        for line in open(path):
            k, v = line.split()
            d.setdefault(k, []).append(float(v))
    except FileNotFoundError:
        pass
    return d
a, b = load(sys.argv[1]), load(sys.argv[2])
keys = list(dict.fromkeys(list(a) + list(b)))
print(f"{'figure (median of runs)':34} {'before':>11} {'after':>11} {'after/before':>13}")
for k in keys:
    va = statistics.median(a[k]) if k in a else None
    vb = statistics.median(b[k]) if k in b else None
    fa = f"{va:11.4g}" if va is not None else f"{'-':>11}"
    fb = f"{vb:11.4g}" if vb is not None else f"{'-':>11}"
    r = f"{vb / va:13.3f}" if va and vb is not None else f"{'-':>13}"
    print(f"{k:34} {fa} {fb} {r}")
EOF
