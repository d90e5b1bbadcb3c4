#!/usr/bin/env bash
# The smoke checks of tools/web-deps.sh --check: the smoke programs of this folder built against the
# web cache PREFIX and run under node, the page's fonts cut by tools/web-fonts.sh, and (where g++ and
# Debian's Bullet and FreeType are there) the same programs natively, to compare with the desktop.
#   tools/web/check.sh PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)  # tools/
if [ $# -ne 1 ] || [ ! -f "$1/web-libs.cmake" ]; then
  echo "usage: tools/web/check.sh PREFIX (the folder tools/web-deps.sh prints)" >&2
  exit 2
fi
prefix=$1
jobs=${MORVANE_WEB_JOBS:-6}
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1  # no __pycache__ in the clone
log() { echo "web check: $*" >&2; }
die() {
  log "$*"
  exit 1
}
faults=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dejavu=/usr/share/fonts/truetype/dejavu
wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
latin='AgQ&é€ß'
cjk='游戏结束金币！'
# emscripten 3.1.6 loads its .wasm with fetch() wherever fetch exists, and Node 18+ has one that
# takes no file paths.
node=(node --no-experimental-fetch)
# A crashing program prints its whole one-line script: keep the report readable.
short() { cut -c1-300 >&2; }
fault() {
  log "FAIL: $*"
  faults=$((faults + 1))
}

log "building the smoke programs for the browser"
if ! { emcmake cmake -S "$here/web" -B "$dir/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DMORVANE_WEB_LIBS=$prefix" &&
  cmake --build "$dir/wasm" -j "$jobs"; } >"$dir/wasm.log" 2>&1; then
  tail -n 40 "$dir/wasm.log" >&2
  die "the smoke programs do not build"
fi
"${node[@]}" "$dir/wasm/bullet_smoke.js" >"$dir/bullet-wasm.txt" 2> >(short) || fault "Bullet under node"
"${node[@]}" "$dir/wasm/freetype_smoke.js" "$dejavu/DejaVuSans.ttf" "$latin" "$wqy:0" "$cjk" --show \
  >"$dir/freetype-wasm.txt" 2> >(short) || fault "FreeType under node"
"${node[@]}" "$dir/wasm/headers_smoke.js" >"$dir/headers-wasm.txt" 2> >(short) || fault "json and stb under node"
cat "$dir/bullet-wasm.txt" "$dir/freetype-wasm.txt" "$dir/headers-wasm.txt" >&2

# The page's fonts, cut by web-fonts.sh, must hold the game's texts.
(cd "$here/web" && /usr/bin/python3 -m unittest -q font_chars_test) 2>"$dir/font-chars-test.log" ||
  fault "font_chars_test: $(cat "$dir/font-chars-test.log")"
cut="$dir/fonts"
"$here/web-fonts.sh" "$cut" >"$dir/fonts.log" 2>&1 || fault "web-fonts.sh"
cat "$dir/fonts.log" >&2
text=$(/usr/bin/python3 "$here/web/font_chars.py" game "$here/..")
faces=(DejaVuSans.ttf DejaVuSans-Bold.ttf wqy-microhei.ttf)
full=("$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSans-Bold.ttf" "$wqy:0")
cut_args=()
full_args=()
for i in 0 1 2; do
  cut_args+=("$cut/${faces[$i]}" "$text")
  full_args+=("${full[$i]}" "$text")
done
"${node[@]}" "$dir/wasm/freetype_smoke.js" "${cut_args[@]}" --skip-missing >"$dir/text-wasm.txt" 2> >(short) ||
  fault "the cut fonts under node"

# The same programs natively, against Debian's libraries and the full fonts: the browser must
# render the game's text exactly as the desktop does. Where Bullet's traces part is worth knowing
# for the determinism comparison, but no fault: the C libraries' maths functions differ.
if command -v g++ >/dev/null && pkg-config --exists bullet freetype2; then
  log "the same programs natively, against Debian's libraries"
  if { cmake -S "$here/web" -B "$dir/native" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$dir/native" -j "$jobs"; } >"$dir/native.log" 2>&1; then
    "$dir/native/bullet_smoke" >"$dir/bullet-native.txt" || true
    "$dir/native/freetype_smoke" "$dejavu/DejaVuSans.ttf" "$latin" "$wqy:0" "$cjk" --show >"$dir/freetype-native.txt" || true
    "$dir/native/freetype_smoke" "${full_args[@]}" --skip-missing >"$dir/text-native.txt" || true
    if diff <(grep -v '^FreeType ' "$dir/freetype-native.txt") <(grep -v '^FreeType ' "$dir/freetype-wasm.txt") >&2; then
      log "FreeType renders the same glyphs as the desktop's"
    else
      fault "the browser's FreeType renders differently from the desktop's (above: < desktop, > browser)"
    fi
    # Glyph numbers change in a cut font; the rest must not.
    same='s/ glyph [0-9]+//; /^face /d'
    if diff <(sed -E "$same" "$dir/text-native.txt") <(sed -E "$same" "$dir/text-wasm.txt") >"$dir/text.diff"; then
      log "the cut fonts render the game's texts ($(grep -c '^ok' "$dir/text-wasm.txt") glyphs at 16 and 32 px) as the full fonts do on the desktop"
    else
      head -n 20 "$dir/text.diff" >&2
      fault "the cut fonts render the game's texts differently from the desktop (above: < desktop, > browser)"
    fi
    if diff <(grep '^trace' "$dir/bullet-native.txt") <(grep '^trace' "$dir/bullet-wasm.txt") >&2; then
      log "Bullet's traces are the same as the desktop's"
    else
      log "note: Bullet's traces differ from the desktop's (above: < desktop, > browser)"
    fi
    "$dir/native/libm_compare" >"$dir/libm-native.txt"
    "${node[@]}" "$dir/wasm/libm_compare.js" >"$dir/libm-wasm.txt" 2> >(short) || fault "libm_compare under node"
    if [ "$(wc -l <"$dir/libm-native.txt")" -ne "$(wc -l <"$dir/libm-wasm.txt")" ]; then
      fault "libm_compare printed different lists of functions"
    fi
    differing=$(awk 'NR == FNR { desktop[$1] = $2; next } desktop[$1] != $2 { printf " %s", $1 }' \
      "$dir/libm-native.txt" "$dir/libm-wasm.txt")
    log "note: maths functions that round differently from the desktop's:${differing:- none}"
  else
    tail -n 20 "$dir/native.log" >&2
    log "the native build of the smoke programs failed; no comparison with the desktop"
  fi
else
  log "no g++ or no Debian Bullet/FreeType: no comparison with the desktop"
fi
[ "$faults" -eq 0 ] || die "$faults fault(s)"
log "all passed"
