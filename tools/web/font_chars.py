#!/usr/bin/python3
"""The characters the page's fonts must hold, for tools/web-fonts.sh.

  font_chars.py game ROOT           the characters of the game's texts, as one UTF-8 line
  font_chars.py latin ROOT          code points (U+XXXX lines) to keep of the Latin font
  font_chars.py cjk ROOT            code points to keep of the CJK font
  font_chars.py verify ROOT LATIN.ttf CJK.ttf FULL_LATIN FULL_CJK[:FACE]
                                    fails unless each text character the full fonts have is
                                    still in the cut ones

The game's texts are every character of assets/binaryData/*.txt and every string of
assets/UserName/*.json, assets/scenes/*.json and assets/prefabs/**/*.json (names and paths too:
a few extra ASCII letters cost nothing, and no text field is missed). A file that cannot be read
stops the build with its name.
"""
import bz2
import glob
import json
import os
import sys

# Latin font: the Latin blocks, punctuation and the symbols UI text uses, plus whatever the game's
# texts have.
LATIN_RANGES = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x024F),  # Latin-1 Supplement, Latin Extended-A and -B
    (0x0300, 0x036F),  # combining diacritics
    (0x1E00, 0x1EFF),  # Latin Extended Additional (Vietnamese)
    (0x2000, 0x206F),  # General Punctuation
    (0x20A0, 0x20CF),  # currency signs
    (0x2100, 0x214F),  # letterlike symbols (No., TM)
    (0x2190, 0x21FF),  # arrows
    (0x2460, 0x24FF),  # enclosed numbers
    (0x25A0, 0x25FF),  # geometric shapes
    (0x2600, 0x26FF),  # miscellaneous symbols (stars, suits)
    (0xFFFD, 0xFFFD),
]

# CJK font: ASCII (text in a Chinese-named font takes its digits and Latin letters from the CJK face),
# CJK punctuation and full-width forms, for names typed in a Chinese input method.
CJK_RANGES = [
    (0x0020, 0x007E),
    (0x00B7, 0x00B7),  # middle dot in transliterated names
    (0x2014, 0x2026),  # dashes, quotation marks, ellipsis
    (0x3000, 0x303F),  # CJK Symbols and Punctuation
    (0xFF01, 0xFF5E),  # full-width ASCII forms
    (0xFFE0, 0xFFE6),  # full-width signs
    (0xFFFD, 0xFFFD),
]

# FreeType's auto-hinter (FT_LOAD_TARGET_LIGHT) measures a face's blue zones and stem widths on
# these characters (its afblue.dat and afscript.h); a cut font that lacks them hints differently
# from the full one.
AUTOHINT_LATIN = ("THEZOCQS HEZLOCUS fijkdbh uvxzoesc nrxzoesc pqgjy oO0 ₀₃₅₇₈₁₂ ᵢⱼₕₖₗ ₐₑₒₓₙₛᵥᵤᵣ ᵦᵧᵨᵩₚ"
                  " ⁰³⁵⁷ᵀᴴᴱᴼ ¹²ᴸᵁ ᵇᵈᵏʰʲᶠⁱ ᵉᵒʳˢˣᶜᶻ ᵖʸᵍ")
AUTOHINT_CJK = ("他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
                "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面"
                "些们你來們到和地她将將就年得情最样樣理能說说这這通即吗吧听呢品响嗎师師收断斷明眼間间际陈限除陳随際隨"
                "事前學将將情想或政斯新样樣民沒没然特现現球第經谁起例別别制动動吗嗎增指明朝期构物确种調调費费那都間间田囗")

# The first level of the Table of General Standard Chinese Characters (State Council of China, 2013):
# the 3500 characters in common use. Unihan's kTGH field gives each character's place in the table;
# places 1-3500 are the first level.
UNIHAN_OTHER_MAPPINGS = "/usr/share/unicode/Unihan_OtherMappings.txt.bz2"
COMMON_LEVEL_SIZE = 3500


def die(message):
    sys.stderr.write("font_chars: %s\n" % message)
    sys.exit(1)


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, UnicodeDecodeError, ValueError, RecursionError) as e:
        die("%s: %s" % (path, e))


def strings_of(value, out):
    # An explicit stack: asset files are ours, but a deep one must not overflow the recursion.
    stack = [value]
    while stack:
        v = stack.pop()
        if isinstance(v, str):
            out.append(v)
        elif isinstance(v, dict):
            stack.extend(v.values())
        elif isinstance(v, list):
            stack.extend(v)


def game_characters(root):
    assets = os.path.join(root, "assets")
    texts = []
    tables = sorted(glob.glob(os.path.join(assets, "binaryData", "*.txt")))
    names = sorted(glob.glob(os.path.join(assets, "UserName", "*.json")))
    scenes = sorted(glob.glob(os.path.join(assets, "scenes", "*.json")))
    prefabs = sorted(glob.glob(os.path.join(assets, "prefabs", "**", "*.json"), recursive=True))
    if not tables or not names or not scenes:
        die("no tables, name lists or scenes under %s" % assets)
    for path in tables:
        try:
            with open(path, encoding="utf-8") as f:
                texts.append(f.read())
        except (OSError, UnicodeDecodeError) as e:
            die("%s: %s" % (path, e))
    for path in names + scenes + prefabs:
        strings_of(load_json(path), texts)
    chars = set()
    for t in texts:
        chars.update(c for c in t if ord(c) >= 0x20 and ord(c) != 0x7F)
    return chars


def common_hanzi():
    chars = set()
    try:
        with bz2.open(UNIHAN_OTHER_MAPPINGS, "rt", encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) != 3 or fields[1] != "kTGH":
                    continue
                for entry in fields[2].split():
                    year, _, place = entry.partition(":")
                    if year == "2013" and place.isdigit() and 1 <= int(place) <= COMMON_LEVEL_SIZE:
                        chars.add(chr(int(fields[0][2:], 16)))
    except OSError as e:
        die("%s: %s (install unicode-data)" % (UNIHAN_OTHER_MAPPINGS, e))
    if len(chars) != COMMON_LEVEL_SIZE:
        die("%s gives %d first-level characters, not %d" % (UNIHAN_OTHER_MAPPINGS, len(chars), COMMON_LEVEL_SIZE))
    return chars


def ranges(spans):
    return {chr(c) for lo, hi in spans for c in range(lo, hi + 1)}


def latin_set(root):
    return ranges(LATIN_RANGES) | game_characters(root) | set(AUTOHINT_LATIN.replace(" ", ""))


def cjk_set(root):
    return (ranges(CJK_RANGES) | game_characters(root) | common_hanzi() | set(AUTOHINT_CJK)
            | set(AUTOHINT_LATIN.replace(" ", "")))


def print_codepoints(chars):
    sys.stdout.write("".join("U+%04X\n" % ord(c) for c in sorted(chars)))


def cmap_of(path):
    from fontTools.ttLib import TTFont  # only this command needs fontTools

    font_number = 0
    if ":" in os.path.basename(path):
        path, _, face = path.rpartition(":")
        font_number = int(face)
    try:
        font = TTFont(path, fontNumber=font_number, lazy=True)
        return set(font.getBestCmap() or {})
    except Exception as e:  # fontTools raises many kinds on a broken file
        die("%s: %s" % (path, e))


def verify(root, latin, cjk, full_latin, full_cjk):
    text = game_characters(root)
    have = {"Latin": (cmap_of(latin), cmap_of(full_latin)), "CJK": (cmap_of(cjk), cmap_of(full_cjk))}
    faults = 0
    for name, (cut, full) in have.items():
        lost = sorted(c for c in text if ord(c) in full and ord(c) not in cut)
        if lost:
            faults += 1
            sys.stderr.write("font_chars: the cut %s font lost %d of the game's characters: %s\n" % (
                name, len(lost), "".join(lost)))
    missing = sorted(c for c in text if all(ord(c) not in full for _, full in have.values()))
    if missing:
        sys.stderr.write("font_chars: note: no font has %s\n" % " ".join("U+%04X" % ord(c) for c in missing))
    cut_cjk = have["CJK"][0]
    common = common_hanzi()
    lost_common = sorted(c for c in common if ord(c) in have["CJK"][1] and ord(c) not in cut_cjk)
    if lost_common:
        faults += 1
        sys.stderr.write("font_chars: the cut CJK font lost %d common characters\n" % len(lost_common))
    print("%d text characters, %d in the Latin cut, %d in the CJK cut (%d of the %d common ones)" % (
        len(text), len(have["Latin"][0]), len(cut_cjk), sum(1 for c in common if ord(c) in cut_cjk),
        len(common)))
    return 1 if faults else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "game":
        sys.stdout.write("".join(sorted(game_characters(argv[2]))) + "\n")
    elif len(argv) == 3 and argv[1] == "latin":
        print_codepoints(latin_set(argv[2]))
    elif len(argv) == 3 and argv[1] == "cjk":
        print_codepoints(cjk_set(argv[2]))
    elif len(argv) == 7 and argv[1] == "verify":
        return verify(*argv[2:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
