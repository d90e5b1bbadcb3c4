#!/usr/bin/env python3
"""Writes the shop's generated pictures into assets/textures: the skin button's card (Goods_Card),
its rarity band (Goods_Band, white: the game tints it with the rarity colour), the lock
(Goods_Lock), the "Select" pill (Goods_Pill), the price's backing (Goods_PriceBack), the coin
(Goods_Coin), the selection frame (Goods_Frame), the menu's shop button (Shop_Button) and the
sheet's close mark (Shop_Close).

The skin button's pictures carry their own colours: the button's dressing tints every picture in
it white (or grey when the skin is locked), so a colour has to be in the picture to show.

Every picture is drawn from signed distances (negative inside), anti-aliased over one pixel, and
layered back to front.

Rerun after editing: python3 assets/prefabs/ui/make_shop_sprites.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # nothing cached beside the assets
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pictures import box, circle, cover, cut, polygon, rgb, ring, segment, union, write_png  # noqa: E402


def vertical(top, bottom, h):
    """A colour that runs from top to bottom over the picture's height."""
    def c(x, y):
        t = y / h
        return tuple(bottom[i] + (top[i] - bottom[i]) * t for i in range(4))
    return c


def layered(layers):
    """layers: (shape, colour or colour function), back to front, over a clear background."""
    def pixel(x, y):
        r = g = b = a = 0.0
        for shape, colour in layers:
            k = cover(shape(x, y))
            if k <= 0:
                continue
            c = colour(x, y) if callable(colour) else colour
            ka = k * c[3]
            r, g, b = (r * a * (1 - ka) + c[0] * ka), (g * a * (1 - ka) + c[1] * ka), (b * a * (1 - ka) + c[2] * ka)
            a = a * (1 - ka) + ka
            if a > 0:
                r, g, b = r / a, g / a, b / a
        return (r, g, b, a)
    return pixel


# ---------------------------------------------------------------- pictures

def card(w=128, h=192):
    outer = box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 16)
    inner = box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 13)
    glow = box(w / 2, h * 0.62, w / 2 - 10, h * 0.26, 30)
    return w, h, layered([
        (outer, rgb("#6d8bd0")),
        (inner, vertical(rgb("#30467a"), rgb("#182340"), h)),
        (glow, rgb("#ffffff", 0.07)),
    ])


def band(w=128, h=16):
    return w, h, layered([(box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), rgb("#ffffff"))])


def lock(s=96):
    c = s / 2
    shackle = cut(box(c, c + 12, 22, 26, 22), box(c, c + 12, 12, 16, 12))
    body = box(c, c - 14, 30, 24, 7)
    hole = union(circle(c, c - 9, 7), box(c, c - 20, 3.5, 9, 2))
    return s, s, layered([
        (union(shackle, body), rgb("#161d30", 0.55)),  # a soft outline under both
        (shackle, rgb("#c9d2e3")),
        (body, vertical(rgb("#f5d76e"), rgb("#d9a521"), s)),
        (hole, rgb("#3b2a08")),
    ])


def pill(colour_top, colour_bottom, edge, w=176, h=64):
    outer = box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1)
    inner = box(w / 2, h / 2, w / 2 - 3, h / 2 - 3, h / 2 - 3)
    return w, h, layered([(outer, edge), (inner, vertical(colour_top, colour_bottom, h))])


def coin(s=48):
    c = s / 2
    star = polygon([(c + (15 if i % 2 == 0 else 6.5) * math.sin(i * math.pi / 5),
                     c + (15 if i % 2 == 0 else 6.5) * math.cos(i * math.pi / 5)) for i in range(10)])
    return s, s, layered([
        (circle(c, c, c - 1), rgb("#c98a00")),
        (circle(c, c, c - 4), vertical(rgb("#ffe066"), rgb("#ffb71a"), s)),
        (ring(c, c, c - 8, 1.5), rgb("#d99a00", 0.8)),
        (star, rgb("#fff3b0")),
    ])


def frame(w=108, h=158):
    outer = box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 14)
    hole = box(w / 2, h / 2, w / 2 - 6, h / 2 - 6, 10)
    halo = cut(box(w / 2, h / 2, w / 2 - 0.5, h / 2 - 0.5, 15), box(w / 2, h / 2, w / 2 - 8, h / 2 - 8, 9))
    return w, h, layered([(halo, rgb("#fff4c2", 0.35)), (cut(outer, hole), rgb("#ffd23f"))])


def shop_button(w=120, h=115):
    outer = box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 18)
    inner = box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 15)
    cx, cy = w / 2, h * 0.6
    # A shirt on a hanger: the hook, the bar, the shirt's body and sleeves.
    hook = cut(ring(cx, cy + 27, 6, 3), box(cx - 6, cy + 24, 6, 5))
    bar = union(segment(cx, cy + 21, cx - 26, cy + 8, 2), segment(cx, cy + 21, cx + 26, cy + 8, 2))
    shirt = polygon([(cx - 16, cy + 12), (cx - 32, cy + 2), (cx - 25, cy - 8), (cx - 16, cy - 3),
                     (cx - 16, cy - 26), (cx + 16, cy - 26), (cx + 16, cy - 3), (cx + 25, cy - 8),
                     (cx + 32, cy + 2), (cx + 16, cy + 12), (cx + 6, cy + 12), (cx, cy + 5), (cx - 6, cy + 12)])
    return w, h, layered([
        (outer, rgb("#f0b6ff")),
        (inner, vertical(rgb("#a05cff"), rgb("#5a2bb0"), h)),
        (union(hook, bar), rgb("#ffffff")),
        (shirt, rgb("#ffffff")),
        (box(cx, cy - 14, 10, 2, 1), rgb("#a05cff", 0.6)),
    ])


def close_mark(s=64):
    c = s / 2
    cross = union(segment(c - 12, c - 12, c + 12, c + 12, 3.5), segment(c - 12, c + 12, c + 12, c - 12, 3.5))
    return s, s, layered([(circle(c, c, c - 1), rgb("#ffffff", 0.92)), (cross, rgb("#24304f"))])


def main():
    pictures = {
        "Goods_Card": card(),
        "Goods_Band": band(),
        "Goods_Lock": lock(),
        "Goods_Pill": pill(rgb("#5ee08a"), rgb("#2a9d55"), rgb("#1d6e3b")),
        "Goods_PriceBack": pill(rgb("#0f1628", 0.9), rgb("#0b111f", 0.9), rgb("#4d6396", 0.9)),
        "Goods_Coin": coin(),
        "Goods_Frame": frame(),
        "Shop_Button": shop_button(),
        "Shop_Close": close_mark(),
    }
    for name, (w, h, pixel) in pictures.items():
        write_png(name, w, h, pixel)
        print("wrote assets/textures/%s.png (%dx%d)" % (name, w, h))


if __name__ == "__main__":
    main()
