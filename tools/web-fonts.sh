#!/usr/bin/env bash
# The page's fonts, cut at build time from the Debian font packages the desktop uses:
#   DejaVuSans.ttf, DejaVuSans-Bold.ttf  the faces the game asks for, cut to the Latin blocks
#   wqy-microhei.ttf                     WenQuanYi Micro Hei (face 0 of its collection), cut to the
#                                        characters of the game's tables, name lists, scenes and
#                                        prefabs, and the 3500 characters in common use for typed names
# TrueType stays TrueType: the browser's FreeType is built without the zlib and Brotli that WOFF needs,
# and the server compresses. Usage: tools/web-fonts.sh OUT_DIR (prints the sizes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
[ $# -eq 1 ] || {
  echo "usage: tools/web-fonts.sh OUT_DIR" >&2
  exit 2
}
out=$1

"$here/web-deps.sh" --packages
# fontTools and the Unihan data are Debian's; another python3 earlier on PATH has neither.
py=/usr/bin/python3
dejavu=/usr/share/fonts/truetype/dejavu
wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$py" "$here/web/font_chars.py" latin "$repo" >"$tmp/latin.txt"
"$py" "$here/web/font_chars.py" cjk "$repo" >"$tmp/cjk.txt"

# Glyph outlines, metrics and the cmap are what FreeType reads; the layout tables stay for the
# page's own use of the faces, the TrueType hinting programs go (the game's light hinting is
# FreeType's auto-hinter, which does not run them).
subset=(pyftsubset --no-hinting --desubroutinize --name-IDs='*' --name-languages='*' --notdef-outline
  --recalc-bounds '--drop-tables+=DSIG,FFTM')
mkdir -p "$out"
for face in DejaVuSans DejaVuSans-Bold; do
  "${subset[@]}" "$dejavu/$face.ttf" --unicodes-file="$tmp/latin.txt" --output-file="$tmp/$face.ttf"
done
"${subset[@]}" "$wqy" --font-number=0 --unicodes-file="$tmp/cjk.txt" --output-file="$tmp/wqy-microhei.ttf"

"$py" "$here/web/font_chars.py" verify "$repo" "$tmp/DejaVuSans.ttf" "$tmp/wqy-microhei.ttf" \
  "$dejavu/DejaVuSans.ttf" "$wqy:0" >&2
"$py" "$here/web/font_chars.py" verify "$repo" "$tmp/DejaVuSans-Bold.ttf" "$tmp/wqy-microhei.ttf" \
  "$dejavu/DejaVuSans-Bold.ttf" "$wqy:0" >/dev/null

printf '%-22s %10s %10s %12s\n' font raw gzip "(full raw)"
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf wqy-microhei.ttf; do
  case "$f" in
    wqy*) full=$wqy ;;
    *) full="$dejavu/$f" ;;
  esac
  mv "$tmp/$f" "$out/$f"
  printf '%-22s %10d %10d %12d\n' "$f" "$(stat -c %s "$out/$f")" "$(gzip -9 -c "$out/$f" | wc -c)" "$(stat -c %s "$full")"
done
