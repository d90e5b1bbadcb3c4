#!/usr/bin/env bash
# Plays one round with the mouse alone, the way a desktop player would: opens the game in a window on
# $DISPLAY as a new player, claims the day's reward in its dialog, clicks the start control, drags
# with the left button held in changing directions for the round's length, lets the settlement come
# and clicks its return control. Screenshots of the whole screen go to OUT (default /tmp/mouse-play):
# menu, start, every 10 s of the round, settlement, and the menu after the return, so a person can
# check that the round was played with the mouse. tools/mouse-play-shop.sh does the same after a
# visit to the shop.
#
#   DISPLAY=:62 tools/mouse-play.sh [OUT] [SEED] [ROUND_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/mouse-play}
seed=${2:-3}
round=${3:-110}
. tools/mouse-play-lib.sh
mkdir -p "$out"
rm -f "$out"/*.png
data=$(mktemp -d)

mp_launch "$seed"
sleep 2
shot 01-menu
claim_daily
shot 01-menu-claimed
play_round "$round" 02
shot 03-menu-again
echo "mouse-play: done, screenshots in $out"
