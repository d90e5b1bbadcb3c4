#!/usr/bin/env python3
"""Writes the menu's generated pictures into assets/textures: the coins of the sign-in slots
(Coins_Active, Coins_InActive), the option strip's toggle and switches (Option_On, Option_Off,
Voice_On, Voice_Off, PhoneShake), the upgrade and reward buttons' backgrounds and emblems, the
arrow and video marks, and the sign-in dialog's frame, slot, veil and gift.

Every picture is drawn from signed distances (negative inside), anti-aliased over one pixel, and
layered back to front. Icons are white where the game tints them (switch states, greyed buttons)
and coloured where they are meant to read as they are.

Rerun after editing: python3 assets/prefabs/ui/make_sprites.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # nothing cached beside the assets
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pictures import box, circle, cover, cut, polygon, rgb, ring, segment, union, write_png  # noqa: E402


def layered(layers, w, h):
    """layers: (shape, colour function or tuple) back to front; returns a pixel function."""
    def pixel(x, y):
        r = g = b = a = 0.0
        for shape, colour in layers:
            c = colour(x, y) if callable(colour) else colour
            k = cover(shape(x, y)) * c[3]
            if k <= 0:
                continue
            # "over": the new layer on top of what is there
            na = k + a * (1 - k)
            r = (c[0] * k + r * a * (1 - k)) / na
            g = (c[1] * k + g * a * (1 - k)) / na
            b = (c[2] * k + b * a * (1 - k)) / na
            a = na
        return (r, g, b, a)
    return pixel


def vertical(top, bottom, h):
    """A colour running from bottom (y = 0) to top (y = h)."""
    def c(x, y):
        t = max(0.0, min(1.0, y / h))
        return tuple(bottom[i] + (top[i] - bottom[i]) * t for i in range(4))
    return c


WHITE = (1, 1, 1, 1)


# ---------------------------------------------------------------- pictures

def coin(active):
    s = 96
    rim, face, mark = (rgb("#D98E04"), rgb("#FFC61A"), rgb("#FFE680")) if active else \
        (rgb("#7B7F86"), rgb("#A9AEB6"), rgb("#D0D4DA"))
    star = []
    for i in range(10):
        ang = math.pi / 2 + i * math.pi / 5
        rad = 20 if i % 2 == 0 else 8.5
        star.append((48 + rad * math.cos(ang), 48 + rad * math.sin(ang)))
    return s, s, layered([
        (circle(48, 46, 44), (0, 0, 0, 0.25)),
        (circle(48, 48, 44), rim),
        (circle(48, 48, 36), face),
        (ring(48, 48, 30, 3), mark),
        (polygon(star), mark),
    ], s, s)


def gear(x, y):
    # A cog: a disc with eight teeth and a hole.
    cx = cy = 48
    ang = math.atan2(y - cy, x - cx)
    tooth = 0.5 + 0.5 * math.cos(8 * ang)
    outer = 30 + 9 * max(0.0, min(1.0, (tooth - 0.3) * 2.5))
    return max(math.hypot(x - cx, y - cy) - outer, -(math.hypot(x - cx, y - cy) - 12))


def option(open_strip):
    s = 96
    back = (circle(48, 48, 46), rgb("#2F3A4F", 0.85))
    if not open_strip:
        return s, s, layered([back, (gear, WHITE)], s, s)
    # Open: a chevron that folds the strip back up.
    chevron = union(segment(26, 40, 48, 62, 6), segment(48, 62, 70, 40, 6))
    return s, s, layered([back, (chevron, WHITE)], s, s)


def speaker(on):
    s = 96
    body = polygon([(18, 38), (32, 38), (50, 22), (50, 74), (32, 58), (18, 58)])
    layers = [(circle(48, 48, 46), rgb("#2F3A4F", 0.85)), (body, WHITE)]
    if on:
        for r in (14, 26):
            arc = lambda x, y, r=r: max(abs(math.hypot(x - 52, y - 48) - r) - 3, -(x - 56), abs(y - 48) - r * 0.75)
            layers.append((arc, WHITE))
    else:
        layers.append((union(segment(58, 36, 80, 60, 4), segment(58, 60, 80, 36, 4)), rgb("#FF5A4E")))
    return s, s, layered(layers, s, s)


def phone_shake():
    s = 96
    phone = cut(box(48, 48, 16, 28, 6), box(48, 50, 11, 19, 2))
    layers = [(circle(48, 48, 46), rgb("#2F3A4F", 0.85)), (phone, WHITE), (circle(48, 25, 2.5), WHITE)]
    for side in (-1, 1):
        for k, off in enumerate((24, 32)):
            layers.append((segment(48 + side * off, 38 - 2 * k, 48 + side * off, 58 + 2 * k, 2.6), WHITE))
    return s, s, layered(layers, s, s)


def panel(w, h, top, bottom, radius=26, edge=None, strip=0):
    """A raised card; strip: the height of a darker band along the bottom (where a price sits)."""
    layers = [(box(w / 2, h / 2 - 3, w / 2 - 2, h / 2 - 5, radius), (0, 0, 0, 0.28)),
              (box(w / 2, h / 2 + 2, w / 2 - 2, h / 2 - 4, radius), vertical(top, bottom, h))]
    if strip:
        layers.append((box(w / 2, 12 + strip / 2, w / 2 - 14, strip / 2, 12), (0, 0, 0, 0.3)))
    if edge:
        layers.append((cut(box(w / 2, h / 2 + 2, w / 2 - 2, h / 2 - 4, radius),
                           box(w / 2, h / 2 + 2, w / 2 - 6, h / 2 - 8, radius - 4)), edge))
    # A soft highlight along the top edge.
    layers.append((box(w / 2, h - 20, w / 2 - 18, 7, 7), (1, 1, 1, 0.18)))
    return w, h, layered(layers, w, h)


def emblem(kind):
    s = 128
    c = 64
    if kind == "Speed":  # a lightning bolt
        shape = polygon([(74, 116), (34, 60), (60, 60), (48, 12), (96, 74), (68, 74), (86, 116)])
        colour = rgb("#FFE14D")
    elif kind == "Strong":  # a blade pointing up
        shape = union(polygon([(64, 120), (50, 96), (50, 44), (78, 44), (78, 96)]),
                      box(64, 40, 30, 6, 3), box(64, 22, 6, 16, 3), circle(64, 8, 7))
        colour = rgb("#E8EEF6")
    elif kind == "Time":  # a clock
        shape = union(cut(circle(c, c, 54), circle(c, c, 44)), segment(c, c, c, c + 32, 5),
                      segment(c, c, c + 24, c - 8, 5), circle(c, c, 7))
        colour = WHITE
    elif kind == "Length":  # a blade growing: two arrows apart
        shape = union(segment(24, 24, 104, 104, 8), polygon([(104, 104), (70, 100), (100, 70)]),
                      polygon([(24, 24), (58, 28), (28, 58)]))
        colour = rgb("#9FE8FF")
    elif kind == "SpeedUp":  # three speed lines and a chevron
        shape = union(segment(20, 40, 60, 40, 6), segment(12, 64, 60, 64, 6), segment(20, 88, 60, 88, 6),
                      polygon([(68, 24), (116, 64), (68, 104), (80, 64)]))
        colour = rgb("#B4FF7A")
    else:  # "Coins": a small stack
        layers = []
        for i in range(4):
            y = 28 + i * 16
            layers.append((box(c, y, 40, 9, 9), rgb("#D98E04")))
            layers.append((box(c, y + 3, 36, 6, 6), rgb("#FFC61A")))
        layers.append((circle(86, 92, 26), rgb("#D98E04")))
        layers.append((circle(86, 92, 20), rgb("#FFC61A")))
        return s, s, layered(layers, s, s)
    return s, s, layered([(lambda x, y: shape(x + 2, y + 3), (0, 0, 0, 0.3)), (shape, colour)], s, s)


def up_arrow():
    s = 64
    shape = union(polygon([(32, 60), (6, 30), (22, 30), (22, 4), (42, 4), (42, 30), (58, 30)]))
    return s, s, layered([(lambda x, y: shape(x + 1, y + 2) - 1, (0, 0, 0, 0.35)), (shape, rgb("#4CE06A"))], s, s)


def video_mark():
    s = 64
    cam = union(box(26, 32, 20, 15, 5), polygon([(44, 32), (60, 44), (60, 20)]))
    play = polygon([(20, 42), (20, 22), (36, 32)])
    return s, s, layered([(cam, rgb("#FF6B5A")), (play, WHITE)], s, s)


def gift():
    s = 128
    return s, s, layered([
        (box(64, 50, 44, 36, 8), rgb("#FF6FB5")),
        (box(64, 92, 50, 12, 6), rgb("#FF8ACB")),
        (box(64, 58, 9, 46, 2), rgb("#FFE14D")),
        (cut(circle(48, 112, 14), circle(48, 112, 7)), rgb("#FFE14D")),
        (cut(circle(80, 112, 14), circle(80, 112, 7)), rgb("#FFE14D")),
    ], s, s)


def main():
    out = {
        "Coins_Active": coin(True),
        "Coins_InActive": coin(False),
        "Option_On": option(False),
        "Option_Off": option(True),
        "Voice_On": speaker(True),
        "Voice_Off": speaker(False),
        "PhoneShake": phone_shake(),
        # Upgrade buttons and the three reward offers, lit and greyed ("In...").
        "AttributeButton": panel(224, 200, rgb("#4E7BFF"), rgb("#2F4FC9"), edge=rgb("#9DB6FF", 0.6), strip=46),
        "LengthUp_Button": panel(224, 200, rgb("#36C8F0"), rgb("#1C84C9"), edge=rgb("#B8F0FF", 0.6), strip=46),
        "InLengthUp_Button": panel(224, 200, rgb("#8A939E"), rgb("#5E6670"), strip=46),
        "SpeedUp_Button": panel(224, 200, rgb("#5FD86A"), rgb("#2E9A47"), edge=rgb("#C8FFB8", 0.6), strip=46),
        "InSpeedUp_Button": panel(224, 200, rgb("#8A939E"), rgb("#5E6670"), strip=46),
        "AdsGetMoney_Button": panel(224, 200, rgb("#FFB84D"), rgb("#E07B12"), edge=rgb("#FFE3A8", 0.6), strip=46),
        "InAdsGetMoney_Button": panel(224, 200, rgb("#8A939E"), rgb("#5E6670"), strip=46),
        "Logo_Speed": emblem("Speed"),
        "Logo_Strong": emblem("Strong"),
        "Logo_Time": emblem("Time"),
        "Logo_Length": emblem("Length"),
        "Logo_SpeedUp": emblem("SpeedUp"),
        "Logo_Coins": emblem("Coins"),
        "Up_Arrow": up_arrow(),
        "Ads_Video": video_mark(),
        # The sign-in dialog: its frame, a day's card, the veil over days to come, a skin's gift.
        "DialogFrame": panel(320, 384, rgb("#3A4766"), rgb("#232B40"), radius=36, edge=rgb("#FFD23F", 0.8)),
        "SignInSlot": panel(136, 176, rgb("#FFF7E0"), rgb("#FFE3A3"), radius=18),
        "SlotShade": (136, 176, layered([(box(68, 88, 66, 86, 18), (0.05, 0.07, 0.12, 0.5))], 136, 176)),
        "Gift": gift(),
    }
    for name, (w, h, pixel) in out.items():
        write_png(name, w, h, pixel)


if __name__ == "__main__":
    main()
