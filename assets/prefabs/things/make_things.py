#!/usr/bin/env python3
"""Writes the scenery things: their meshes (assets/meshes/Thing_<Name>.json) and their templates
(assets/prefabs/things/level<L>/<Name>.json). The thing groups (thing_groups) go into the shipped
scene through make_scene.py.

Every thing stands on its origin (y = 0 is the ground), faces -z, is one closed mesh drawn with the
"Prop" material (space bodies: "Space_Body", which the world's fog leaves out) and coloured per part,
carries a collider and a _2_UnitBase of kind Thing. Level 0 plants have a trigger a little bigger
than they are (riders walk through them, bend them and catch them with the blade); the rest have
solid box colliders fitted to the mesh, or mesh colliders.
Space bodies are built at radius 1 and scaled up by their node, so the star explosion, whose pieces
take the body's scale, comes out as big as the body.

Edit the props here and rerun: python3 assets/prefabs/things/make_things.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no caches beside the assets

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from propkit import ROOT, ball, bounds, box, capsule, cone, cyl, prism, rock, sphere, write_json, write_mesh  # noqa: E402

# --- palette ------------------------------------------------------------------------------------
GRASS = ["#4fa63a", "#63b845", "#3f9132", "#78c94e"]
DRY = ["#d9b75c", "#c9a04a", "#e6c977", "#b88d3c"]
FROSTY = ["#7fb8a4", "#92c9b6", "#6aa592", "#a9d8c8"]
LEAF = ["#3c9438", "#4caa42", "#2f7c31", "#5cb84c"]
AUTUMN = ["#e8a23a", "#d9682d", "#f0c34b", "#c4502a"]
TRUNK, TRUNK_DARK, PLANK, PLANK_DARK = "#8a5a2e", "#6b4423", "#c48b4e", "#9c6a37"
STONE, STONE_DARK, STONE_LIGHT = "#a6a9ad", "#82868b", "#c9ccd0"
SNOW, ICE, ICE_DEEP = "#f4f8fb", "#bfe6f5", "#8fcde8"
CREAM, WHITE, SAND, ADOBE = "#f2e4c4", "#f5f2ec", "#e8cf96", "#d9a66c"
ROOF_RED, ROOF_BLUE, ROOF_DARK, ROOF_THATCH = "#c94a3d", "#4473b8", "#5a4a44", "#d8b25a"
GLASS, DOOR, METAL, GOLD = "#9fd3ef", "#7a4b2a", "#7d838c", "#f2c641"
HAY = "#e3c25e"
CACTUS, CACTUS_DARK = "#4e9a4a", "#3c7f3b"


def blade(color, r, h, base, tilt_x=0.0, tilt_z=0.0, seg=4):
    """A grass blade: a thin cone standing on base, leaning by the tilts (degrees)."""
    from propkit import _rot

    m = _rot((tilt_x, 0, tilt_z))
    off = [m[i][1] * (h / 2) for i in range(3)]  # the cone's centre above its base
    return cone(color, r, h, (base[0] + off[0], base[1] + off[1], base[2] + off[2]), seg=seg, rot=(tilt_x, 0, tilt_z))


def stem(color, h, base=(0, 0, 0), r=0.022, tilt_x=0.0, tilt_z=0.0):
    from propkit import _rot

    m = _rot((tilt_x, 0, tilt_z))
    off = [m[i][1] * (h / 2) for i in range(3)]
    top = [base[i] + 2 * off[i] for i in range(3)]
    return cyl(color, r, h, tuple(base[i] + off[i] for i in range(3)), seg=5, rot=(tilt_x, 0, tilt_z)), tuple(top)


def tuft(colors, blades, spread=0.07):
    parts = []
    for i, (h, lean) in enumerate(blades):
        a = 2 * math.pi * i / len(blades) + 0.4 * i
        bx, bz = spread * math.cos(a), spread * math.sin(a)
        parts.append(blade(colors[i % len(colors)], 0.045, h, (bx, -0.02, bz), lean * math.sin(a), -lean * math.cos(a)))
    return parts


# --- level 0: grass and flowers ------------------------------------------------------------------


def grass_a(c=GRASS):
    return tuft(c, [(0.42, 18), (0.55, 10), (0.36, 24), (0.5, 14), (0.3, 28)])


def grass_b(c=GRASS):
    return tuft(c, [(0.62, 12), (0.48, 22), (0.72, 6), (0.4, 28), (0.58, 16), (0.34, 32), (0.66, 9)], 0.09)


def grass_c(c=GRASS, mound=None):
    parts = [ball(mound or c[2], 0.14, (0, 0.01, 0), (1, 0.45, 1), sub=1)]
    parts += tuft(c, [(0.38, 20), (0.3, 30), (0.45, 12), (0.33, 26)], 0.11)
    return parts


def daisy(petal=WHITE, heart="#ffcf3a"):
    s, top = stem(GRASS[2], 0.46, tilt_z=6)
    return [s, ball(GRASS[1], 0.07, (0.05, 0.14, 0), (1.4, 0.35, 0.7)),
            cyl(petal, 0.13, 0.03, top, seg=10), ball(heart, 0.05, (top[0], top[1] + 0.02, top[2]), (1, 0.6, 1))]


def tulip(cup="#ff4d5a"):
    s, top = stem(GRASS[2], 0.42, tilt_x=5)
    x, y, z = top
    parts = [s, ball(GRASS[0], 0.08, (0, 0.1, 0.04), (0.6, 0.3, 1.5)),
             cyl(cup, 0.07, 0.12, (x, y + 0.04, z), seg=6)]
    for k in range(3):
        a = 2 * math.pi * k / 3
        parts.append(cone(cup, 0.035, 0.08, (x + 0.04 * math.cos(a), y + 0.13, z + 0.04 * math.sin(a)), seg=4))
    return parts


def bells(color="#a66bff"):
    parts = [ball(GRASS[2], 0.09, (0, 0.03, 0), (1.6, 0.4, 1.2))]
    for h, tx, tz in [(0.5, 8, -6), (0.38, -12, 4), (0.44, 4, 14)]:
        s, top = stem(GRASS[0], h, tilt_x=tx, tilt_z=tz, r=0.018)
        parts += [s, ball(color, 0.05, top), ball(color, 0.04, (top[0], top[1] - 0.07, top[2] + 0.02))]
    return parts


def ball_cactus():
    return [sphere(CACTUS, 0.13, (0, 0.1, 0), seg=8, rings=5, scale=(1, 0.85, 1)),
            cyl("#ff7ab8", 0.06, 0.03, (0, 0.215, 0), seg=8), ball("#ffd23f", 0.025, (0, 0.235, 0))]


def desert_flower():
    return daisy("#ff8a2b", "#8a3b1e")


def snowdrop():
    s, top = stem(FROSTY[2], 0.36, tilt_z=12)
    return [s, ball(SNOW, 0.1, (0, 0.01, 0), (1.3, 0.35, 1.1)),
            cone(WHITE, 0.06, 0.1, (top[0] + 0.02, top[1] - 0.04, top[2]), seg=6, rot=(0, 0, 180)),
            ball(GRASS[1], 0.02, (top[0] + 0.02, top[1] + 0.015, top[2]))]


def frost_flower():
    parts = [ball(SNOW, 0.11, (0, 0.01, 0), (1.2, 0.4, 1.2))]
    for k, (h, t) in enumerate([(0.42, 8), (0.32, 22), (0.36, 18), (0.26, 30)]):
        a = 2 * math.pi * k / 4
        parts.append(blade([ICE, ICE_DEEP][k % 2], 0.05, h, (0.03 * math.cos(a), 0, 0.03 * math.sin(a)),
                           t * math.sin(a), -t * math.cos(a), seg=4))
    return parts


# --- level 1: bushes, crates, saplings -----------------------------------------------------------


def bush(c=LEAF, extra=None):
    parts = [ball(c[0], 0.48, (0, 0.42, 0), (1.1, 0.9, 1.0)), ball(c[1], 0.36, (0.42, 0.32, 0.12)),
             ball(c[2], 0.34, (-0.38, 0.3, -0.1)), ball(c[3], 0.28, (0.05, 0.78, -0.05))]
    return parts + (extra or [])


def berries(color="#e23b4a"):
    spots = [(0.3, 0.62, -0.3), (-0.25, 0.55, -0.34), (0.55, 0.4, -0.2), (-0.1, 0.85, -0.22),
             (0.05, 0.35, -0.52), (-0.55, 0.38, -0.05), (0.4, 0.7, 0.2)]
    return [ball(color, 0.06, p, sub=0) for p in spots]


def blossoms():
    spots = [(0.3, 0.66, -0.28), (-0.28, 0.58, -0.3), (0.56, 0.42, -0.16), (-0.08, 0.9, -0.18),
             (0.1, 0.4, -0.5), (-0.56, 0.4, 0.0)]
    return [cyl(["#ff9ad0", WHITE][i % 2], 0.07, 0.04, p, seg=5, rot=(70, 0, 0)) for i, p in enumerate(spots)]


def crate():
    s = 0.9
    parts = [box(PLANK, (s, s, s), (0, s / 2, 0))]
    for x in (-1, 1):
        for z in (-1, 1):
            parts.append(box(PLANK_DARK, (0.1, s + 0.02, 0.1), (x * s / 2, s / 2, z * s / 2)))
    for y in (0.045, s - 0.045):
        parts.append(box(PLANK_DARK, (s + 0.02, 0.1, s + 0.02), (0, y, 0)))
    parts.append(box(PLANK_DARK, (1.12, 0.1, 0.04), (0, s / 2, -s / 2 - 0.01), (0, 0, 45)))
    return parts


def barrel():
    return [cyl(PLANK, 0.4, 0.9, (0, 0.45, 0), seg=10), cyl(PLANK_DARK, 0.38, 0.02, (0, 0.9, 0), seg=10),
            cyl(METAL, 0.415, 0.07, (0, 0.18, 0), seg=10), cyl(METAL, 0.415, 0.07, (0, 0.72, 0), seg=10)]


def sapling_pine(snow=False):
    parts = [cyl(TRUNK, 0.08, 0.6, (0, 0.3, 0), seg=6)]
    for i, (r, h, y) in enumerate([(0.6, 0.85, 0.95), (0.48, 0.75, 1.45), (0.34, 0.65, 1.9)]):
        parts.append(cone(LEAF[[2, 0, 1][i]], r, h, (0, y, 0), seg=7))
        if snow:
            parts.append(cone(SNOW, r * 0.55, h * 0.45, (0, y + h * 0.3, 0), seg=7))
    return parts


def sapling_round():
    return [cyl(TRUNK, 0.08, 1.0, (0, 0.5, 0), seg=6), ball(LEAF[0], 0.6, (0, 1.45, 0)),
            ball(LEAF[3], 0.36, (0.3, 1.85, 0.1)), ball(LEAF[1], 0.3, (-0.35, 1.25, -0.2))]


def cactus_small():
    return [capsule(CACTUS, 0.2, 1.1, (0, 0.52, 0)), capsule(CACTUS_DARK, 0.11, 0.42, (0.27, 0.62, 0), (0, 0, -20)),
            capsule(CACTUS, 0.1, 0.36, (-0.25, 0.5, 0), (0, 0, 25)), ball("#ff7ab8", 0.07, (0, 1.08, 0), (1, 0.5, 1))]


def cactus_barrel():
    return [sphere(CACTUS, 0.36, (0, 0.38, 0), seg=10, rings=6, scale=(1, 1.15, 1)),
            cyl("#ffd23f", 0.1, 0.05, (0, 0.8, 0), seg=8), ball("#ff5f87", 0.05, (0, 0.84, 0))]


def snowy_bush():
    c = ["#4f9b6a", "#5aa877", "#437f5c", "#63b07f"]
    return bush(c, [ball(SNOW, 0.42, (0, 0.72, 0), (1.15, 0.45, 1.05)), ball(SNOW, 0.26, (0.42, 0.55, 0.12), (1, 0.5, 1))])


def snowman():
    return [ball(SNOW, 0.42, (0, 0.38, 0), sub=2), ball(SNOW, 0.31, (0, 0.98, 0), sub=2),
            ball(SNOW, 0.22, (0, 1.42, 0), sub=2), cone("#ff8a2b", 0.04, 0.22, (0, 1.42, -0.3), seg=6, rot=(-90, 0, 0)),
            ball("#2b2b2b", 0.03, (-0.08, 1.5, -0.19), sub=0), ball("#2b2b2b", 0.03, (0.08, 1.5, -0.19), sub=0),
            cyl("#2b2b2b", 0.2, 0.05, (0, 1.6, 0), seg=10), cyl("#2b2b2b", 0.13, 0.22, (0, 1.72, 0), seg=10),
            cyl("#d9402e", 0.23, 0.08, (0, 1.22, 0), seg=10), box("#d9402e", (0.08, 0.32, 0.05), (0.12, 1.08, -0.2), (0, 0, 10))]


# --- level 2: trees, fences, carts ---------------------------------------------------------------


def oak(c=LEAF):
    return [cyl(TRUNK, 0.28, 2.6, (0, 1.3, 0), seg=7), box(TRUNK, (0.16, 1.0, 0.16), (0.45, 2.2, 0), (0, 0, -40)),
            ball(c[0], 1.5, (0, 3.5, 0)), ball(c[1], 1.05, (1.05, 3.1, 0.3)), ball(c[2], 1.1, (-0.95, 3.2, -0.4)),
            ball(c[3], 0.95, (0.15, 4.55, 0.1))]


def pine(snow=False):
    parts = [cyl(TRUNK, 0.25, 1.4, (0, 0.7, 0), seg=7)]
    tiers = [(1.7, 2.0, 1.9), (1.35, 1.8, 3.1), (1.0, 1.6, 4.2), (0.65, 1.4, 5.2)]
    for i, (r, h, y) in enumerate(tiers):
        parts.append(cone(["#2f7d3a", "#3b8f43", "#338541", "#46a04c"][i], r, h, (0, y, 0), seg=8))
        if snow:
            parts.append(cone(SNOW, r * 0.62, h * 0.42, (0, y + h * 0.3, 0), seg=8))
    return parts


def birch():
    parts = [cyl(WHITE, 0.18, 3.6, (0, 1.8, 0), seg=6)]
    for y, a in [(0.6, 0), (1.3, 100), (2.0, 210), (2.7, 320)]:
        parts.append(box("#3a3a3a", (0.2, 0.06, 0.06), (0.1 * math.cos(math.radians(a)), y, 0.1 * math.sin(math.radians(a))),
                         (0, -a, 0)))
    parts += [ball("#9bd45a", 1.05, (0, 4.4, 0), (1, 1.55, 1)), ball("#86c64a", 0.7, (0.55, 3.9, 0.2), (1, 1.3, 1))]
    return parts


def fence_wood():
    parts = []
    for x in (-1.8, 0, 1.8):
        parts += [box(PLANK_DARK, (0.14, 1.2, 0.14), (x, 0.6, 0)),
                  cone(PLANK_DARK, 0.1, 0.16, (x, 1.28, 0), seg=4, rot=(0, 45, 0))]
    parts += [box(PLANK, (3.9, 0.13, 0.07), (0, 0.45, -0.09)), box(PLANK, (3.9, 0.13, 0.07), (0, 0.92, -0.09))]
    return parts


def fence_stone():
    parts = []
    for i, x in enumerate([-1.7, -0.85, 0.0, 0.85, 1.7]):
        parts.append(rock([STONE, STONE_DARK, STONE_LIGHT][i % 3], 0.5, (x, 0.35, 0), seed=11 + i, scale=(1.05, 1.2, 0.85)))
    for i, x in enumerate([-1.3, -0.4, 0.45, 1.3]):
        parts.append(rock([STONE_LIGHT, STONE][i % 2], 0.4, (x, 0.85, 0.02), seed=31 + i, scale=(1.1, 0.9, 0.8)))
    return parts


def cart_base():
    parts = [box(PLANK, (2.2, 0.18, 1.3), (0, 0.72, 0)),
             box(PLANK_DARK, (2.2, 0.35, 0.08), (0, 0.98, -0.62)), box(PLANK_DARK, (2.2, 0.35, 0.08), (0, 0.98, 0.62)),
             box(PLANK_DARK, (0.08, 0.35, 1.3), (1.07, 0.98, 0)), box(PLANK_DARK, (0.08, 0.35, 1.3), (-1.07, 0.98, 0)),
             cyl(METAL, 0.06, 1.7, (0, 0.5, 0), seg=6, rot=(90, 0, 0))]
    for z in (-0.78, 0.78):
        parts += [cyl(PLANK_DARK, 0.5, 0.12, (0, 0.5, z), seg=10, rot=(90, 0, 0)),
                  cyl(METAL, 0.14, 0.16, (0, 0.5, z), seg=6, rot=(90, 0, 0))]
    parts += [box(PLANK_DARK, (1.6, 0.08, 0.08), (-1.85, 0.62, -0.4), (0, 0, 8)),
              box(PLANK_DARK, (1.6, 0.08, 0.08), (-1.85, 0.62, 0.4), (0, 0, 8))]
    return parts


def cart_hay():
    return cart_base() + [box(HAY, (2.0, 0.7, 1.12), (0, 1.2, 0)), ball(HAY, 0.6, (0.2, 1.55, 0), (1.5, 0.5, 0.85))]


def cart_barrels():
    parts = cart_base()
    for x in (-0.5, 0.5):
        parts += [b.moved((x, 0.81, 0)) for b in [cyl(PLANK, 0.38, 0.85, (0, 0.43, 0), seg=10),
                                                 cyl(METAL, 0.395, 0.06, (0, 0.16, 0), seg=10),
                                                 cyl(METAL, 0.395, 0.06, (0, 0.68, 0), seg=10)]]
    return parts


def haystack():
    return [cyl(HAY, 1.2, 1.2, (0, 0.6, 0), seg=9), cone("#d4ad4b", 1.35, 1.4, (0, 1.9, 0), seg=9),
            cyl(PLANK_DARK, 0.05, 0.9, (0, 2.7, 0), seg=5)]


def hay_bale():
    return [cyl(HAY, 0.75, 1.5, (0, 0.75, 0), seg=10, rot=(0, 0, 90)),
            cyl("#c79a3e", 0.765, 0.07, (-0.4, 0.75, 0), seg=10, rot=(0, 0, 90)),
            cyl("#c79a3e", 0.765, 0.07, (0.4, 0.75, 0), seg=10, rot=(0, 0, 90))]


def saguaro():
    return [capsule(CACTUS, 0.42, 5.4, (0, 2.6, 0)), capsule(CACTUS_DARK, 0.26, 1.2, (0.68, 2.2, 0), (0, 0, 90)),
            capsule(CACTUS, 0.26, 1.8, (1.1, 2.9, 0)), capsule(CACTUS_DARK, 0.24, 1.0, (-0.6, 3.0, 0), (0, 0, 90)),
            capsule(CACTUS, 0.24, 1.5, (-0.98, 3.6, 0)), ball("#ff7ab8", 0.16, (0, 5.3, 0), (1, 0.5, 1))]


def palm():
    parts = []
    x = 0.0
    for i in range(4):
        parts.append(cyl(["#a07a4a", "#8d6a3e"][i % 2], 0.26 - i * 0.03, 1.5, (x, 0.7 + i * 1.4, 0), seg=7, rot=(0, 0, -6 - i * 4)))
        x += 0.12 + i * 0.1
    top = (x, 5.9, 0)
    for k in range(7):
        a = 360 * k / 7
        rad = math.radians(a)
        parts.append(box(["#3f9b3a", "#5dbb4a"][k % 2], (2.6, 0.08, 0.6),
                         (top[0] + 1.1 * math.cos(rad), top[1] - 0.4, top[2] + 1.1 * math.sin(rad)), (0, -a, -28)))
    parts += [ball("#6b4a2a", 0.2, (top[0] + 0.2, top[1] - 0.35, top[2] + 0.1), sub=0),
              ball("#6b4a2a", 0.2, (top[0] - 0.15, top[1] - 0.4, top[2] - 0.15), sub=0)]
    return parts


def frost_birch():
    parts = birch()[:5]
    return parts + [ball("#cfe9f2", 1.05, (0, 4.4, 0), (1, 1.55, 1)), ball("#e8f6fb", 0.7, (0.55, 3.9, 0.2), (1, 1.3, 1))]


def sled():
    parts = [box(PLANK, (2.3, 0.14, 1.1), (0, 0.48, 0)), box(PLANK_DARK, (0.1, 0.5, 1.1), (1.1, 0.7, 0))]
    for z in (-0.45, 0.45):
        parts += [box("#c94a3d", (2.6, 0.08, 0.1), (0, 0.06, z)), box("#c94a3d", (0.1, 0.45, 0.1), (-0.7, 0.27, z)),
                  box("#c94a3d", (0.1, 0.45, 0.1), (0.7, 0.27, z)), box("#c94a3d", (0.5, 0.08, 0.1), (1.45, 0.22, z), (0, 0, 40))]
    parts += [box("#3f7fd0", (0.6, 0.5, 0.55), (-0.5, 0.8, -0.15)), box("#ffd23f", (0.08, 0.51, 0.56), (-0.5, 0.8, -0.15)),
              box("#e0457b", (0.45, 0.4, 0.45), (0.25, 0.75, 0.2)), box(WHITE, (0.46, 0.08, 0.46), (0.25, 0.8, 0.2))]
    return parts


# --- level 3: houses and windmills ---------------------------------------------------------------


def roof(color, gable, width, height, length, pos, rot_y=0, overhang=0.35, t=0.22):
    """A gable roof: a prism in the wall colour fills the gables, two slabs carry the roof colour."""
    from propkit import _rot

    hw = width / 2
    theta = math.degrees(math.atan2(height, hw))
    slope = math.hypot(hw, height) + overhang
    parts = [prism(gable, width, height, length, pos, rot_y)]
    yaw = _rot((0, rot_y, 0))
    th = math.radians(theta)
    for side in (1, -1):
        # Midpoint of the slope, lifted by half the slab along its normal, moved down by half the overhang.
        local = (0.0, height / 2 + math.cos(th) * t / 2 - math.sin(th) * overhang / 2,
                 side * (hw / 2 + math.sin(th) * t / 2 + math.cos(th) * overhang / 2))
        w = [sum(yaw[i][k] * local[k] for k in range(3)) for i in range(3)]
        parts.append(box(color, (length + 2 * overhang * 0.6, t, slope), (pos[0] + w[0], pos[1] + w[1], pos[2] + w[2]),
                         (side * theta, rot_y, 0)))
    return parts


def windows(color, xs, ys, z, size=(0.9, 0.9)):
    out = []
    for x in xs:
        for y in ys:
            out += [box(WHITE, (size[0] + 0.2, size[1] + 0.2, 0.1), (x, y, z)),
                    box(color, (size[0], size[1], 0.14), (x, y, z))]
    return out


def cottage(roof_color=ROOF_RED, walls=CREAM, snow=False):
    parts = [box(walls, (6.0, 3.2, 4.6), (0, 1.6, 0)), box(STONE_DARK, (6.2, 0.4, 4.8), (0, 0.2, 0)),
             box("#8c5a48", (0.7, 1.8, 0.7), (1.8, 4.4, 0.9)), box(DOOR, (1.0, 1.9, 0.14), (0, 0.95, -2.32))]
    parts += roof(roof_color, walls, 4.6, 2.5, 6.0, (0, 3.2, 0))
    parts += windows(GLASS, [-1.9, 1.9], [1.8], -2.32) + windows(GLASS, [-1.5, 1.5], [1.8], 2.32)
    if snow:
        # Snow lies on the roof slabs and the chimney; icicles hang from the eaves.
        parts += [box(SNOW, (0.8, 0.2, 0.8), (1.8, 5.35, 0.9))]
        parts += [cone(ICE, 0.07, 0.4, (x, 2.95, z * 2.62), seg=4, rot=(0, 0, 180)) for x in (-2.4, -1.2, 0.6, 2.2) for z in (-1, 1)]
    return parts


def tall_house():
    parts = [box("#f0d6b0", (4.6, 6.2, 4.6), (0, 3.1, 0)), box(STONE_DARK, (4.8, 0.4, 4.8), (0, 0.2, 0)),
             box(WHITE, (4.8, 0.25, 4.8), (0, 3.2, 0)), box(DOOR, (1.0, 1.9, 0.14), (0, 0.95, -2.32))]
    parts += roof(ROOF_BLUE, "#f0d6b0", 4.6, 3.0, 4.6, (0, 6.2, 0))
    parts += windows(GLASS, [-1.2, 1.2], [4.6], -2.32) + windows(GLASS, [-1.3], [1.7], -2.32)
    parts += windows(GLASS, [-1.2, 1.2], [1.7, 4.6], 2.32)
    parts += [box(PLANK_DARK, (2.0, 0.12, 0.8), (0, 3.7, -2.7)), box(PLANK_DARK, (2.0, 0.5, 0.06), (0, 3.95, -3.08))]
    return parts


def barn():
    parts = [box("#b8443a", (7.0, 4.4, 5.2), (0, 2.2, 0)),
             box(WHITE, (2.6, 2.8, 0.1), (0, 1.4, -2.62)), box("#8f3129", (2.3, 2.6, 0.14), (0, 1.35, -2.62))]
    parts += roof(ROOF_DARK, "#b8443a", 7.0, 3.0, 5.2, (0, 4.4, 0), rot_y=90)
    parts += [box(WHITE, (0.18, 3.4, 0.16), (0, 1.4, -2.7), (0, 0, 43)), box(WHITE, (0.18, 3.4, 0.16), (0, 1.4, -2.7), (0, 0, -43)),
              box(WHITE, (1.2, 1.0, 0.12), (0, 4.9, -2.62)), box(ROOF_DARK, (1.0, 0.8, 0.16), (0, 4.9, -2.62))]
    parts += windows(GLASS, [-2.6, 2.6], [2.4], -2.62, (0.8, 0.8))
    return parts


def windmill():
    parts = [cyl(STONE_LIGHT, 2.8, 5.0, (0, 2.5, 0), seg=8), cyl(WHITE, 2.3, 5.0, (0, 7.5, 0), seg=8),
             cone(ROOF_RED, 2.9, 3.2, (0, 11.6, 0), seg=8), box(DOOR, (1.2, 2.0, 0.2), (0, 1.0, -2.72)),
             cyl(PLANK_DARK, 0.45, 1.2, (0, 9.6, -2.6), seg=8, rot=(90, 0, 0))]
    parts += windows(GLASS, [0], [5.6], -2.25, (0.7, 0.9))
    hub = (0, 9.6, -3.3)
    for k in range(4):
        a = 45 + 90 * k
        rad = math.radians(a)
        d = (math.cos(rad), math.sin(rad))
        parts.append(box(PLANK_DARK, (0.22, 6.4, 0.18), (hub[0] + d[0] * 3.2, hub[1] + d[1] * 3.2, hub[2]), (0, 0, a - 90)))
        sail = (hub[0] + d[0] * 3.8 - d[1] * 0.55, hub[1] + d[1] * 3.8 + d[0] * 0.55, hub[2] + 0.05)
        parts.append(box("#f3ead8", (1.0, 4.6, 0.08), sail, (0, 0, a - 90)))
    return parts


def adobe():
    parts = [box(ADOBE, (5.6, 3.2, 5.0), (0, 1.6, 0)), box("#e0b37e", (3.2, 2.4, 3.0), (-0.9, 4.4, 0.6)),
             box(ADOBE, (5.8, 0.35, 0.25), (0, 3.35, -2.4)), box(DOOR, (1.1, 2.0, 0.14), (1.2, 1.0, -2.52)),
             box("#6fb7c8", (0.9, 0.9, 0.14), (-1.4, 1.9, -2.52)), box("#6fb7c8", (0.8, 0.8, 0.14), (-0.9, 4.6, -0.92))]
    for i, x in enumerate([-2.2, -1.1, 0.0, 1.1, 2.2]):
        parts.append(cyl(TRUNK, 0.1, 0.8, (x, 2.95, -2.7), seg=5, rot=(90, 0, 0)))
    return parts


def dome_house():
    return [cyl(WHITE, 3.0, 3.4, (0, 1.7, 0), seg=10), sphere("#3f8fd0", 2.9, (0, 3.4, 0), seg=10, rings=8),
            cone(GOLD, 0.3, 1.0, (0, 6.6, 0), seg=6), box(DOOR, (1.1, 2.0, 0.2), (0, 1.0, -2.96)),
            box("#6fb7c8", (0.8, 0.8, 0.2), (-1.8, 2.0, -2.4), (0, -36, 0)), box("#6fb7c8", (0.8, 0.8, 0.2), (1.8, 2.0, -2.4), (0, 36, 0))]


def igloo():
    parts = [sphere(SNOW, 3.0, (0, 1.2, 0), seg=12, rings=8, scale=(1, 0.75, 1)),
             cyl(ICE, 1.0, 2.2, (0, 0.9, -2.9), seg=8, rot=(90, 0, 0)), cyl("#5f7f99", 0.7, 0.1, (0, 0.9, -4.0), seg=8, rot=(90, 0, 0))]
    for y, r in [(1.9, 2.85), (2.8, 2.3)]:
        parts.append(cyl(ICE, r, 0.08, (0, y, 0), seg=12))
    return parts


# --- level 4: big rocks, towers, castles ---------------------------------------------------------


def rock_big():
    return [rock(STONE, 10.0, (0, 6.0, 0), seed=3), rock(STONE_DARK, 5.5, (9.5, 3.0, -3.0), seed=7),
            ball("#5a9e4a", 6.0, (-1.5, 12.0, 0.5), (1.1, 0.25, 1.0), sub=1)]


def rock_spire():
    return [rock(STONE_DARK, 9.0, (0, 5.5, 0), seed=5, scale=(1, 1.25, 1)), rock(STONE, 6.0, (0.8, 15.0, 0.3), seed=9, scale=(1, 2.2, 1)),
            rock(STONE_LIGHT, 3.8, (0.2, 26.0, -0.2), seed=13, scale=(1, 2.4, 1)), rock(STONE, 4.5, (8.5, 3.0, 2.0), seed=21)]


def rock_boulders():
    return [rock(STONE, 6.5, (0, 4.0, 0), seed=17), rock(STONE_LIGHT, 5.0, (9.0, 3.2, 3.0), seed=19),
            rock(STONE_DARK, 4.2, (-7.5, 2.8, 4.0), seed=23), rock(STONE, 3.0, (3.0, 2.0, -7.0), seed=29)]


def crenels(color, r, y, n, size=(1.6, 2.0, 1.2)):
    out = []
    for k in range(n):
        a = 360.0 * k / n
        rad = math.radians(a)
        out.append(box(color, size, (r * math.cos(rad), y, r * math.sin(rad)), (0, -a, 0)))
    return out


def tower_stone():
    parts = [cyl("#b9b2a6", 5.0, 34.0, (0, 17.0, 0), seg=10), cyl(STONE_DARK, 5.6, 1.2, (0, 0.6, 0), seg=10),
             cyl("#a79f92", 6.0, 3.0, (0, 35.5, 0), seg=10), cone(ROOF_RED, 6.4, 11.0, (0, 42.5, 0), seg=10),
             box(DOOR, (2.6, 4.6, 0.6), (0, 2.3, -4.85)), cyl(GOLD, 0.12, 3.0, (0, 49.5, 0), seg=5),
             box("#d94a3a", (1.6, 1.0, 0.06), (0.8, 50.4, 0))]
    parts += crenels("#a79f92", 5.6, 38.0, 10) + crenels("#3b3f4a", 5.0, 12.0, 5, (0.8, 2.4, 0.5)) + \
        crenels("#3b3f4a", 5.0, 24.0, 5, (0.8, 2.4, 0.5))
    return parts


def tower_wizard():
    parts = [cyl("#8f8aa6", 3.6, 40.0, (0, 20.0, 0), seg=8), cyl("#6d6886", 4.4, 1.6, (0, 0.8, 0), seg=8),
             cyl("#6d6886", 4.8, 1.0, (0, 40.5, 0), seg=8), cone("#7a4fd0", 5.0, 17.0, (0, 49.5, 0), seg=8),
             ball(GOLD, 1.1, (0, 58.8, 0), sub=0), box(DOOR, (2.0, 3.6, 0.5), (0, 1.8, -3.45))]
    parts += crenels("#ffd86b", 3.5, 30.0, 4, (0.9, 2.0, 0.3)) + crenels("#ffd86b", 3.5, 16.0, 4, (0.9, 2.0, 0.3))
    return parts


def castle():
    wall, top, roof_color = "#c2bcb0", "#a9a295", "#3f6fb5"
    parts = []
    h = 30.0
    for x in (-1, 1):
        for z in (-1, 1):
            c = (x * 27.0, 0, z * 27.0)
            parts += [cyl(wall, 6.5, h, (c[0], h / 2, c[2]), seg=10), cyl(top, 7.2, 2.4, (c[0], h + 1.2, c[2]), seg=10),
                      cone(roof_color, 7.6, 12.0, (c[0], h + 8.4, c[2]), seg=10)]
    for (px, pz, sx, sz) in [(0, -27, 48, 4.5), (0, 27, 48, 4.5), (-27, 0, 4.5, 48), (27, 0, 4.5, 48)]:
        parts.append(box(wall, (sx, 19.0, sz), (px, 9.5, pz)))
        n = 6
        for i in range(n):
            t = (i + 0.5) / n - 0.5
            parts.append(box(top, (3.2 if sx > sz else 5.2, 2.6, 5.2 if sx > sz else 3.2),
                             (px + t * sx if sx > sz else px, 20.3, pz + t * sz if sz > sx else pz)))
    parts += [box("#4a3526", (9.0, 12.0, 1.2), (0, 6.0, -29.4)), box(top, (13.0, 3.0, 2.0), (0, 13.5, -29.6)),
              box(wall, (20.0, 34.0, 18.0), (0, 17.0, 6.0)),
              cyl(GOLD, 0.2, 6.0, (0, 47.0, 6.0), seg=5), box("#d94a3a", (3.2, 1.8, 0.1), (1.6, 49.0, 6.0))]
    parts += windows("#3b3f4a", [-5.0, 5.0], [22.0, 28.0], -3.05, (2.0, 3.2))
    parts += roof(roof_color, wall, 20.0, 10.0, 18.0, (0, 34.0, 6.0), rot_y=90, overhang=1.0, t=0.8)
    return parts


def mesa():
    return [cone("#c8703f", 19.0, 9.0, (0, 4.5, 0), seg=7), cyl("#d98a4e", 12.5, 10.0, (0.4, 10.0, 0.3), seg=7),
            cyl("#b8603a", 12.0, 6.0, (0.6, 18.0, 0.1), seg=7), cyl("#e8ad6e", 12.6, 1.0, (0.6, 21.5, 0.1), seg=7),
            rock("#b8603a", 4.0, (15.0, 2.0, -4.0), seed=45), rock("#d98a4e", 3.0, (-13.0, 1.5, 8.0), seed=49)]


def rock_arch():
    return [rock("#c8703f", 6.0, (-9.0, 7.0, 0), seed=41, scale=(0.9, 2.2, 0.9)),
            rock("#b8603a", 6.0, (9.0, 7.0, 0), seed=43, scale=(0.9, 2.2, 0.9)),
            rock("#d98a4e", 8.0, (0, 18.0, 0), seed=47, scale=(1.7, 0.7, 0.8))]


def crystals(colors, specs, base=None):
    parts = list(base or [])
    for i, (h, r, x, z, tx, tz) in enumerate(specs):
        parts.append(blade(colors[i % len(colors)], r, h, (x, -0.5, z), tx, tz, seg=5))
    return parts


def ice_crag():
    return crystals([ICE, ICE_DEEP, "#e6f7fd"], [(22, 4.0, 0, 0, 0, 0), (15, 3.0, 5, 2, 10, -18), (12, 2.6, -4, 3, 14, 20),
                                                 (9, 2.2, 1, -5, -22, 4), (7, 1.8, -5, -3, -12, 24)],
                    [rock(SNOW, 8.0, (0, 1.5, 0), seed=51, scale=(1.2, 0.5, 1.2))])


def ice_spire():
    return crystals([ICE_DEEP, ICE, "#dff4fb"], [(34, 4.5, 0, 0, 0, 0), (24, 3.4, 4, 1, 6, -10), (20, 3.0, -3.5, 2, 8, 12),
                                                 (16, 2.6, 1, -4, -12, 2)],
                    [rock(SNOW, 7.0, (0, 1.0, 0), seed=53, scale=(1.1, 0.45, 1.1))])


# --- level 5: space (radius about 1, scaled up by the node) --------------------------------------


def sun():
    parts = [ball("#ffd23f", 1.0, sub=2)]
    # Flames all round: rings of cones pointing away from the centre.
    for lat, n in [(0, 12), (40, 8), (-40, 8), (75, 4), (-75, 4)]:
        for k in range(n):
            yaw = 360.0 * k / n + (15 if lat else 0)
            d = (math.cos(math.radians(lat)) * math.cos(math.radians(yaw)), math.sin(math.radians(lat)),
                 math.cos(math.radians(lat)) * math.sin(math.radians(yaw)))
            parts.append(cone(["#ff9f1c", "#ffb627"][k % 2], 0.2, 0.55, tuple(1.1 * c for c in d), seg=5,
                              rot=(0, -yaw, lat - 90)))
    return parts


# Space bodies stay within 300 vertices each (the small balls have no subdivision), so that the
# renderer draws all of them that share a material in one go.
def planet_lava():
    return [ball("#5a2420", 1.0, sub=2), ball("#ff6a1f", 0.38, (0.72, 0.42, -0.3), (1, 0.5, 1), sub=0),
            ball("#ff8a2b", 0.32, (-0.6, -0.5, -0.45), (1, 0.5, 1), sub=0),
            ball("#ffb13b", 0.3, (-0.2, 0.85, 0.3), (1, 0.4, 1), sub=0),
            rock("#3b1a17", 0.45, (0.3, -0.75, 0.5), seed=61, sub=0)]


def planet_ocean():
    return [ball("#2f7fd6", 1.0, sub=2), ball("#4fbf5a", 0.5, (0.6, 0.35, -0.4), (1, 0.7, 1), sub=0),
            ball("#5fcf66", 0.45, (-0.55, -0.2, -0.6), (1, 0.7, 1), sub=0),
            ball("#46b052", 0.38, (0.1, -0.5, 0.8), (1, 0.6, 1), sub=0),
            ball(WHITE, 0.42, (0, 0.86, 0), (1.3, 0.4, 1.3), sub=0), ball(WHITE, 0.36, (0, -0.88, 0), (1.2, 0.4, 1.2), sub=0)]


def planet_ringed():
    return [ball("#e8c98a", 1.0, sub=2), cyl("#f2dcae", 2.2, 0.04, rot=(18, 0, 8), seg=14),
            cyl("#c99a66", 1.75, 0.05, rot=(18, 0, 8), seg=14)]


def planet_ice():
    return [ball("#cdeaf6", 1.0, sub=2), ball("#9fd7ef", 0.5, (0.5, 0.5, -0.45), (1, 0.6, 1), sub=0),
            ball(WHITE, 0.46, (-0.5, -0.4, -0.5), (1, 0.6, 1), sub=0), rock("#e6f7fd", 0.4, (0.3, -0.7, 0.55), seed=63, sub=0)]


def planet_candy():
    parts = [ball("#ffd0e8", 1.0, sub=1)]
    for y, c, h in [(-0.62, "#b58cff", 0.16), (-0.25, "#ff6fb5", 0.22), (0.12, "#9a6cf0", 0.14), (0.45, "#ff8ac6", 0.2),
                    (0.76, "#c9a6ff", 0.12)]:
        parts.append(cyl(c, math.sqrt(1 - y * y) + 0.02, h, (0, y, 0), seg=10))
    return parts


def moon():
    parts = [rock("#b8bcc4", 1.0, seed=71, sub=1, scale=(1, 1.35, 1))]
    for i, (x, y, z) in enumerate([(0.5, 0.4, -0.7), (-0.6, 0.1, -0.65)]):
        parts.append(cyl("#8c9099", 0.22 - i * 0.04, 0.08, (x, y, z), seg=5, rot=(-60, 0, 0)))
    return parts


def asteroid(seed, color, second):
    return [rock(color, 1.0, seed=seed, sub=1, scale=(1.2, 1.3, 0.9)),
            rock(second, 0.5, (0.8, 0.4, -0.2), seed=seed + 1, sub=0)]


# --- the catalogue -------------------------------------------------------------------------------
# group: (level, cut material, sizes, lock size, [(template, builder, score, extra)])
# extra: "trigger" for walk-through plants, "mesh" for a mesh collider, a number for a space body's
# orbit speed in degrees per second (its Direction.y), "scale" for the node's scale.

SPACE = "Universe"
GROUPS = [
    ("Grass", 0, "Cut_Grass", [0.8, 1.0, 1.2, 1.45], False, [
        ("Grass_TuftA", grass_a, 0.01, {}), ("Grass_TuftB", grass_b, 0.01, {}), ("Grass_TuftC", grass_c, 0.012, {})]),
    ("Flower", 0, "Cut_Grass", [1.1, 1.3, 1.5], False, [
        ("Flower_Daisy", daisy, 0.02, {}), ("Flower_Tulip", tulip, 0.02, {}), ("Flower_Bells", bells, 0.02, {})]),
    ("DryGrass", 0, "Cut_Hay", [0.8, 1.0, 1.25, 1.5], False, [
        ("DryGrass_TuftA", lambda: grass_a(DRY), 0.01, {}), ("DryGrass_TuftB", lambda: grass_b(DRY), 0.01, {}),
        ("DryGrass_TuftC", lambda: grass_c(DRY, "#c9a56a"), 0.012, {})]),
    ("DesertFlower", 0, "Cut_Cactus", [1.1, 1.3, 1.5], False, [
        ("Flower_BallCactus", ball_cactus, 0.02, {}), ("Flower_Desert", desert_flower, 0.02, {})]),
    ("SnowGrass", 0, "Cut_Grass", [0.8, 1.0, 1.2, 1.4], False, [
        ("SnowGrass_TuftA", lambda: grass_a(FROSTY), 0.01, {}),
        ("SnowGrass_TuftB", lambda: grass_c(FROSTY, SNOW), 0.012, {})]),
    ("IceFlower", 0, "Cut_Ice", [1.1, 1.3, 1.5], False, [
        ("Flower_Snowdrop", snowdrop, 0.02, {}), ("Flower_Frost", frost_flower, 0.02, {})]),

    ("Bush", 1, "Cut_Leaf", [0.85, 1.0, 1.15, 1.3], False, [
        ("Bush_Round", bush, 0.05, {}), ("Bush_Berry", lambda: bush(LEAF, berries()), 0.05, {}),
        ("Bush_Flowering", lambda: bush(["#5aae4a", "#6cc257", "#4b9a3f", "#7fd163"], blossoms()), 0.05, {})]),
    ("Crate", 1, "Cut_Wood", [0.9, 1.0, 1.15], False, [
        ("Crate_Wood", crate, 0.06, {}), ("Barrel_Wood", barrel, 0.06, {})]),
    ("Sapling", 1, "Cut_Wood", [0.85, 1.0, 1.2], False, [
        ("Sapling_Pine", sapling_pine, 0.05, {}), ("Sapling_Round", sapling_round, 0.05, {})]),
    ("Cactus", 1, "Cut_Cactus", [0.85, 1.0, 1.2, 1.4], False, [
        ("Cactus_Small", cactus_small, 0.05, {}), ("Cactus_Barrel", cactus_barrel, 0.05, {})]),
    ("SnowBush", 1, "Cut_Snow", [0.9, 1.0, 1.15], False, [
        ("Bush_Snowy", snowy_bush, 0.05, {}), ("Snowman", snowman, 0.07, {})]),
    ("SnowSapling", 1, "Cut_Wood", [0.85, 1.0, 1.2], False, [
        ("Sapling_SnowPine", lambda: sapling_pine(True), 0.05, {})]),

    ("Tree", 2, "Cut_Wood", [0.85, 1.0, 1.15, 1.3], False, [
        ("Tree_Oak", oak, 0.12, {}), ("Tree_Pine", pine, 0.12, {}), ("Tree_Birch", birch, 0.12, {}),
        ("Tree_Autumn", lambda: oak(AUTUMN), 0.12, {})]),
    ("Fence", 2, "Cut_Wood", [1.0], True, [("Fence_Wood", fence_wood, 0.08, {})]),
    ("StoneFence", 2, "Cut_Stone", [0.9, 1.0, 1.1], False, [("Fence_Stone", fence_stone, 0.08, {})]),
    ("Cart", 2, "Cut_Wood", [0.9, 1.0, 1.1], False, [
        ("Cart_Hay", cart_hay, 0.15, {}), ("Cart_Barrels", cart_barrels, 0.15, {})]),
    ("Hay", 2, "Cut_Hay", [0.9, 1.0, 1.2], False, [
        ("Haystack", haystack, 0.1, {}), ("Hay_Bale", hay_bale, 0.08, {})]),
    ("DesertTree", 2, "Cut_Cactus", [0.85, 1.0, 1.2], False, [
        ("Cactus_Saguaro", saguaro, 0.12, {}), ("Palm_Tree", palm, 0.12, {})]),
    ("SnowTree", 2, "Cut_Wood", [0.85, 1.0, 1.15, 1.3], False, [
        ("Tree_SnowPine", lambda: pine(True), 0.12, {}), ("Tree_FrostBirch", frost_birch, 0.12, {})]),
    ("Sled", 2, "Cut_Wood", [0.9, 1.0, 1.1], False, [("Sled_Gifts", sled, 0.15, {})]),

    ("House", 3, "Cut_Plaster", [0.9, 1.0, 1.1], False, [
        ("House_Cottage", cottage, 0.4, {}), ("House_Tall", tall_house, 0.45, {}), ("House_Barn", barn, 0.45, {})]),
    ("Windmill", 3, "Cut_Plaster", [0.9, 1.0, 1.1], False, [("Windmill", windmill, 0.6, {})]),
    ("AdobeHouse", 3, "Cut_Adobe", [0.9, 1.0, 1.15], False, [
        ("House_Adobe", adobe, 0.4, {}), ("House_Dome", dome_house, 0.45, {})]),
    ("SnowHouse", 3, "Cut_Snow", [0.9, 1.0, 1.1], False, [
        ("House_SnowCottage", lambda: cottage(SNOW, "#e9d8bd", True), 0.4, {}), ("Igloo", igloo, 0.4, {})]),

    ("Rock", 4, "Cut_Stone", [0.8, 1.0, 1.2, 1.4], False, [
        ("Rock_Big", rock_big, 1.0, {"mesh": True}), ("Rock_Spire", rock_spire, 1.0, {"mesh": True}),
        ("Rock_Boulders", rock_boulders, 1.0, {"mesh": True})]),
    ("Tower", 4, "Cut_Stone", [0.85, 1.0, 1.15], False, [
        ("Tower_Stone", tower_stone, 1.2, {}), ("Tower_Wizard", tower_wizard, 1.2, {})]),
    ("Castle", 4, "Cut_Stone", [0.9, 1.0, 1.1], True, [("Castle", castle, 2.5, {"mesh": True})]),
    ("Mesa", 4, "Cut_Adobe", [0.8, 1.0, 1.25], False, [
        ("Mesa_Red", mesa, 1.0, {}), ("Rock_Arch", rock_arch, 1.0, {"mesh": True})]),
    ("IceRock", 4, "Cut_Ice", [0.8, 1.0, 1.2], False, [
        ("Ice_Crag", ice_crag, 1.0, {"mesh": True}), ("Ice_Spire", ice_spire, 1.0, {"mesh": True})]),

    ("Sun", 5, "Cut_Magma", [1.0], True, [("Sun", sun, 5.0, {"orbit": 0, "scale": 320, "glow": True})]),
    ("Planet_Lava", 5, "Cut_Magma", [1.0], True, [("Planet_Lava", planet_lava, 3.0, {"orbit": 9, "scale": 90})]),
    ("Planet_Ocean", 5, "Cut_Magma", [1.0], True, [("Planet_Ocean", planet_ocean, 3.0, {"orbit": 6, "scale": 120})]),
    ("Planet_Ringed", 5, "Cut_Magma", [1.0], True, [("Planet_Ringed", planet_ringed, 3.5, {"orbit": 4, "scale": 130})]),
    ("Planet_Ice", 5, "Cut_Ice", [1.0], True, [("Planet_Ice", planet_ice, 3.0, {"orbit": 7.5, "scale": 80})]),
    ("Planet_Candy", 5, "Cut_Magma", [1.0], True, [("Planet_Candy", planet_candy, 4.0, {"orbit": 3, "scale": 150})]),
    ("Moon", 5, "Cut_Stone", [1.0], True, [("Moon", moon, 2.0, {"orbit": 12, "scale": 60, "mesh": True})]),
    ("Asteroid_A", 5, "Cut_Stone", [1.0], True, [
        ("Asteroid_A", lambda: asteroid(81, "#8a7a6a", "#6f6254"), 1.5, {"orbit": 10, "scale": 45, "mesh": True})]),
    ("Asteroid_B", 5, "Cut_Stone", [1.0], True, [
        ("Asteroid_B", lambda: asteroid(85, "#9a9ea6", "#7b7f88"), 1.5, {"orbit": 11, "scale": 40, "mesh": True})]),
    ("Asteroid_C", 5, "Cut_Stone", [1.0], True, [
        ("Asteroid_C", lambda: asteroid(89, "#a8896a", "#836a52"), 1.5, {"orbit": 8.5, "scale": 50, "mesh": True})]),
]


PLANT_HITBOX = (1.6, 1.3, 1.6)


def vec(v):
    return [round(x, 3) for x in v]


def template(name, level, parts, cut, score, extra):
    lo, hi = bounds(parts)
    lo, hi = [v - 0.001 for v in lo], [v + 0.001 for v in hi]  # written to three decimals
    mesh = "Thing_" + name
    write_mesh(mesh, parts)
    space = "orbit" in extra
    unit = {"type": "_2_UnitBase", "unitType": "Thing", "Sign": SPACE if space else ("Grass" if level == 0 else ""),
            "Team": "Destroy" if space else "Thing", "Score": score, "crossSectionMaterial": cut}
    if space:
        unit["Direction"] = [0, extra["orbit"], 0]
    # Space bodies hang beyond the fog the world fades into, so their materials are drawn without it.
    if space:
        material = "Space_Glow" if extra.get("glow") else "Space_Body"
    else:
        material = "Prop_Glow" if extra.get("glow") else "Prop"
    comps = [{"type": "MeshFilter", "mesh": mesh},
             {"type": "MeshRenderer", "materials": [material]}]
    if extra.get("mesh"):
        comps.append({"type": "MeshCollider", "mesh": mesh})
    elif level == 0:
        # Plants are walked through and their trigger is a generous hitbox: the blade comes down in a
        # narrow sheet in front of the rider, and a small rider must catch a few tufts a swing to grow.
        lo = [min(lo[0], -PLANT_HITBOX[0] / 2), min(lo[1], 0.0), min(lo[2], -PLANT_HITBOX[2] / 2)]
        hi = [max(hi[0], PLANT_HITBOX[0] / 2), max(hi[1], PLANT_HITBOX[1]), max(hi[2], PLANT_HITBOX[2] / 2)]
        comps.append({"type": "BoxCollider", "isTrigger": True,
                      "center": vec([(lo[i] + hi[i]) / 2 for i in range(3)]), "size": vec([hi[i] - lo[i] for i in range(3)])})
    else:
        comps.append({"type": "BoxCollider", "center": vec([(lo[i] + hi[i]) / 2 for i in range(3)]),
                      "size": vec([hi[i] - lo[i] for i in range(3)])})
    comps.append(unit)
    node = {"name": name}
    if "scale" in extra:
        s = extra["scale"]
        node["scale"] = [s, s, s]
    node["components"] = comps
    write_json(os.path.join("assets", "prefabs", "things", "level%d" % level, name + ".json"), node)


def footprint(group):
    """The widest reach of a group's things from their vertical axis, at the group's biggest size."""
    for g, _, _, sizes, _, entries in GROUPS:
        if g == group:
            r = 0.0
            for _, build, _, extra in entries:
                pts = [p for part in build() for p in part.world_points()]
                r = max(r, max(math.hypot(p[0], p[2]) for p in pts) * extra.get("scale", 1))
            return r * max(sizes)
    raise KeyError(group)


def thing_groups():
    """The manager's thingTeam.thingGroups, as scene data."""
    return [{"Name": g, "Sizes": sizes, "lockSize": lock, "crossSectionMaterial": cut,
             "objectPacks": [{"Name": n, "gameObject": "@" + n} for n, _, _, _ in entries]}
            for g, _, cut, sizes, lock, entries in GROUPS]


def main():
    for _, level, cut, _, _, entries in GROUPS:
        for name, build, score, extra in entries:
            template(name, level, build(), cut, score, extra)


if __name__ == "__main__":
    main()
