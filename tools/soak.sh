#!/usr/bin/env bash
# Sanitizer soak: plays N bot rounds with the AddressSanitizer/UBSan build, JOBS processes at a
# time, each with its own seed and a fresh data folder, and sums up what they reported. Long runs
# belong here, not in `make test`.
# usage: tools/soak.sh N [JOBS]
#   SOAK_SEED    first seed (default 1000; round i plays seed SOAK_SEED+i)
#   SOAK_TREE    the sanitizer tree (default build-asan; built when its game is missing)
#   SOAK_KEEP=1  keep every round's logs, not only those of rounds that failed
set -uo pipefail
n=${1:?usage: tools/soak.sh N [JOBS]}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${SOAK_TREE:-$root/build-asan}
seed0=${SOAK_SEED:-1000}
if [ ! -x "$tree/morvane" ]; then
  (cd "$root" && cmake --preset asan >/dev/null && cmake --build build-asan -j "$jobs" --target morvane) || exit 1
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/morvane-soak-XXXXXX")
echo "soak: $n rounds, $jobs at a time, seeds $((seed0 + 1))..$((seed0 + n)), logs in $out"

one_round() {
  local i=$1 bin=$2 out=$3 seed=$4 data
  data=$(mktemp -d "${TMPDIR:-/tmp}/morvane-soak-data-XXXXXX")
  # Leaks and UB are reported and end the process; the reports go to the round's stderr.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    /usr/bin/time -v -o "$out/$i.time" "$bin" --headless --bot --rounds 1 --seed "$seed" --data-dir "$data" \
    >"$out/$i.out" 2>"$out/$i.err"
  echo $? >"$out/$i.rc"
  rm -rf "$data"
}
export -f one_round
start=$(date +%s)
seq 1 "$n" | xargs -P "$jobs" -I{} bash -c 'one_round "$1" "$2" "$3" $(($4 + $1))' _ {} "$tree/morvane" "$out" "$seed0"
elapsed=$(($(date +%s) - start))

played=0 failed=0 reports=0
peaks=() walls=()
for i in $(seq 1 "$n"); do
  rc=$(cat "$out/$i.rc" 2>/dev/null || echo missing)
  ok=1
  grep -q '"round":1' "$out/$i.out" 2>/dev/null || ok=0
  [ "$rc" = 0 ] || ok=0
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$out/$i.err" 2>/dev/null; then
    reports=$((reports + 1))
    ok=0
    echo "  seed $((seed0 + i)): sanitizer report in $out/$i.err"
  fi
  if [ $ok = 1 ]; then
    played=$((played + 1))
    [ "${SOAK_KEEP:-0}" = 1 ] || rm -f "$out/$i.out" "$out/$i.err"
  else
    failed=$((failed + 1))
    echo "  seed $((seed0 + i)): exit $rc, see $out/$i.err"
  fi
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/$i.time" 2>/dev/null)
  [ -n "$kb" ] && peaks+=("$kb")
  wall=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$out/$i.time" 2>/dev/null |
    awk -F: '{s = 0; for (k = 1; k <= NF; ++k) s = s * 60 + $k; printf "%.1f", s}')
  [ -n "$wall" ] && walls+=("$wall")
done
# min, median and max of a list of numbers, each divided by $1
spread() {
  local div=$1
  shift
  [ $# -gt 0 ] || { echo "? ? ?"; return; }
  printf '%s\n' "$@" | sort -g | awk -v d="$div" '{a[NR]=$1} END {printf "%g %g %g\n", a[1]/d, a[int((NR+1)/2)]/d, a[NR]/d}'
}
read -r pmin pmed pmax < <(spread 1024 "${peaks[@]}")
read -r wmin wmed wmax < <(spread 1 "${walls[@]}")
echo "soak: $played of $n rounds played cleanly, $failed failed, $reports with sanitizer reports, ${elapsed} s"
printf 'soak: peak memory per process (MiB): min %.0f, median %.0f, max %.0f\n' "$pmin" "$pmed" "$pmax"
echo "soak: seconds per round: min $wmin, median $wmed, max $wmax"
if [ $failed = 0 ] && [ "${SOAK_KEEP:-0}" != 1 ]; then rm -rf "$out"; fi
[ $failed = 0 ]
