#!/usr/bin/env bash
# Kills the game N times at random moments of bot rounds that earn and save coins, and checks
# after every kill what a player would find: a preferences file that parses, a record that
# parses and needs no repair, coins never below what the file held before, at most one
# temporary file left behind, and no second game refused because a dead one held the folder.
#
#   tools/kill-test.sh N [PROGRAM]
#
# PROGRAM defaults to build/morvane. KILL_TEST_SEED makes the kill moments repeatable;
# KILL_TEST_MAX_MS is the latest moment of a kill after the start (default 1500 ms).
set -euo pipefail
cd "$(dirname "$0")/.."

n=${1:?usage: tools/kill-test.sh N [PROGRAM]}
program=${2:-build/morvane}
max_ms=${KILL_TEST_MAX_MS:-1500}
RANDOM=${KILL_TEST_SEED:-$$}
[ -x "$program" ] || { echo "kill-test: no program at $program" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"

last=0        # coins in the file after the previous kill
earned=0      # kills after which the file held more coins than before
most_tmp=0    # most temporary files seen after a kill
for i in $(seq 1 "$n"); do
  "$program" --headless --bot --rounds 100000 --seed "$i" --data-dir "$data" >/dev/null 2>"$work/err" &
  pid=$!
  ms=$((50 + (RANDOM * 32768 + RANDOM) % (max_ms - 49)))
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  if [ "$status" -ne 137 ] && [ "$status" -ne 0 ]; then
    echo "kill-test: run $i ended by itself with status $status:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  # What is on disk now, read as the next start would read it.
  if ! report=$(python3 - "$data" "$last" <<'EOF'
import glob, json, os, sys
data, last = sys.argv[1], int(sys.argv[2])
prefs = os.path.join(data, "prefs.json")
tmp = glob.glob(prefs + ".tmp*")
kept = glob.glob(prefs + ".corrupt-*") + glob.glob(prefs + ".repaired-*")
if len(tmp) > 1: sys.exit("%d temporary files left: %s" % (len(tmp), tmp))
if kept: sys.exit("a file had to be kept aside: %s" % kept)
if not os.path.exists(prefs):
    if last > 0: sys.exit("prefs.json vanished after holding %d coins" % last)
    print(0, len(tmp)); sys.exit(0)
with open(prefs, "rb") as f: raw = f.read()
try: store = json.loads(raw)
except ValueError as e: sys.exit("prefs.json does not parse (%s): %r" % (e, raw[:200]))
if not isinstance(store, dict): sys.exit("prefs.json is not an object")
text = store.get("GameData")
if text is None:
    if last > 0: sys.exit("the record vanished after holding %d coins" % last)
    print(0, len(tmp)); sys.exit(0)
try: record = json.loads(text)
except ValueError as e: sys.exit("the record does not parse (%s): %r" % (e, text[:200]))
money = record.get("Money")
if not isinstance(money, int): sys.exit("Money is %r" % (money,))
if money < last: sys.exit("coins fell from %d to %d" % (last, money))
print(money, len(tmp))
EOF
  ); then
    echo "kill-test: after kill $i (at ${ms} ms): check failed" >&2
    exit 1
  fi
  read -r money tmp <<<"$report"
  [ "$money" -gt "$last" ] && earned=$((earned + 1))
  [ "$tmp" -gt "$most_tmp" ] && most_tmp=$tmp
  last=$money
done
echo "kill-test: $n kills, $earned of them after new coins were saved, coins 0 -> $last, at most $most_tmp temporary file(s) left: ok"
