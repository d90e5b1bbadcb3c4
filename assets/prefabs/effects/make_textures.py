#!/usr/bin/env python3
"""Writes the generated pictures: assets/textures/Slash.png (the swing's slash, a crescent swoosh)
and the ground tiles Ground_Meadow.png, Ground_Desert.png and Ground_Snow.png.

The slash is laid on the ground along the swing: its +y (the top of the picture) points where the
rider faces and the game stretches that axis with the weapon, so the crescent is drawn squeezed four
times along y. Ground tiles are near-white patterns that the map's material tints and tiles.

Rerun after editing: python3 assets/prefabs/effects/make_textures.py
"""

import math
import os
import random
import sys

sys.dont_write_bytecode = True  # nothing cached beside the assets
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pictures import write_png  # noqa: E402


def smooth(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def slash(x, y, w=192, h=768):
    # u across the swing (-1 left .. 1 right), v along it (-1 at the rider .. 1 ahead), square in the world.
    u = (x + 0.5) / w * 2 - 1
    v = (y + 0.5) / h * 2 - 1
    # Two circles through the tips (-0.55, +-0.92): the crescent bulges to the right, where the blade is held.
    outer = math.hypot(u + 0.2255, v) - 0.9755
    inner = math.hypot(u + 0.7393, v) - 0.9393
    edge = 0.03
    a = smooth(edge, -edge, outer) * smooth(-edge, edge, inner)
    a *= 0.35 + 0.65 * smooth(-0.9, 0.3, v)  # fainter toward the rider, where the swing began
    rim = smooth(-0.2, -0.02, outer)  # white along the outer edge, sky blue inside
    r, g, b = 0.55 + 0.45 * rim, 0.82 + 0.18 * rim, 1.0
    return (r, g, b, a)


def noise_tile(size, seed, blobs, base, shade):
    rnd = random.Random(seed)
    spots = [(rnd.random() * size, rnd.random() * size, rnd.uniform(2, size / 5), rnd.uniform(-1, 1)) for _ in range(blobs)]

    def pixel(x, y):
        v = 0.0
        for sx, sy, r, s in spots:
            dx = min(abs(x - sx), size - abs(x - sx))  # wraps, so the tile repeats seamlessly
            dy = min(abs(y - sy), size - abs(y - sy))
            d = math.hypot(dx, dy)
            if d < r:
                v += s * (1 - d / r) ** 2
        c = base + shade * max(-1.0, min(1.0, v))
        return (c, c, c, 1.0)

    return pixel


def main():
    write_png("Slash", 192, 768, slash, centres=False)
    write_png("Ground_Meadow", 64, 64, noise_tile(64, 3, 40, 0.93, 0.07), centres=False)
    write_png("Ground_Desert", 64, 64, lambda x, y: (lambda c: (c, c, c, 1.0))(
        0.95 + 0.04 * math.sin((y + 3 * math.sin(x * 2 * math.pi / 64)) * 2 * math.pi / 16)), centres=False)
    write_png("Ground_Snow", 64, 64, noise_tile(64, 7, 30, 0.96, 0.04), centres=False)


if __name__ == "__main__":
    main()
