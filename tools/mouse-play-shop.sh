#!/usr/bin/env bash
# The shop with the mouse alone: a player who has saved up 1,500 coins (the data folder starts with
# that record, nothing else is set up) opens the game in a window on $DISPLAY, claims the day's
# reward, opens the shop with its button, clicks the next rider skin's card (1,000 coins), which
# buys it and puts it on the rider, closes the shop and plays a round in the new skin as
# tools/mouse-play.sh does. At the end the saved record must own the skin, have it chosen and have
# paid for it; the script says so and exits 1 otherwise. Screenshots go to OUT (default
# /tmp/mouse-play-shop).
#
#   DISPLAY=:62 tools/mouse-play-shop.sh [OUT] [SEED] [ROUND_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/mouse-play-shop}
seed=${2:-3}
round=${3:-70}
. tools/mouse-play-lib.sh
mkdir -p "$out"
rm -f "$out"/*.png
data=$(mktemp -d)
python3 - "$data/prefs.json" <<'PY'
import json, sys
record = {"Money": 1500, "GainUnitSkinName": ["小白人"], "GainWeaponSkinName": ["剑"],
          "SelectUnitName": "小白人", "SelectWeaponName": "剑", "Date": "01/01/2000"}
json.dump({"GameData": json.dumps(record)}, open(sys.argv[1], "w"))
PY

mp_launch "$seed"
sleep 2
shot 01-menu
claim_daily
shot 02-claimed
# The shop's button, on the left half way up; the sheet rises over the lower part of the menu.
click 0.139 0.469
sleep 1.5
shot 03-shop
# The second card of the rider tab: the skin after the starting one, for sale at 1,000.
click 0.314 0.834
sleep 1.5
shot 04-bought
# The sheet's close mark, top right of the sheet.
click 0.917 0.70
sleep 1
shot 05-menu-in-new-skin
play_round "$round" 06
shot 07-menu-again

python3 - "$data/prefs.json" <<'PY'
import json, sys
record = json.loads(json.load(open(sys.argv[1]))["GameData"])
owned, chosen, coins = record["GainUnitSkinName"], record["SelectUnitName"], record["Money"]
print("mouse-play-shop: owned %s, chosen %s, coins %d" % (owned, chosen, coins))
ok = "小骑士" in owned and chosen == "小骑士" and coins < 1500
sys.exit(0 if ok else "mouse-play-shop: the skin was not bought and chosen with the mouse")
PY
echo "mouse-play-shop: done, screenshots in $out"
