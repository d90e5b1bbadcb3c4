#!/usr/bin/env python3
"""Writes the content parts of the shipped scene (assets/scenes/Main.json) and the maps' dressing meshes.

Owned here, and rewritten in place on every run (the rest of the file is left as it is): the game
manager's fields "Map", "thingTeam", "shop", "UnitDatas" and "WeaponDatas", the effect entries of its
registry group "Prefab", and the root node "Maps" (per map: its round mode, spawn points, the
dressing with floor and walls, and the decorations shown only with that map).

Run the generators in this order after editing:
  python3 assets/prefabs/things/make_things.py
  python3 assets/prefabs/skins/make_skins.py
  python3 assets/prefabs/things/make_scene.py
"""

import json
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # no caches beside the assets

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "skins"))
import make_skins  # noqa: E402
import make_things  # noqa: E402
from propkit import ROOT, box, cyl, rock, write_mesh  # noqa: E402

SCENE = os.path.join(ROOT, "assets", "scenes", "Main.json")

# Camera distance factors (the camera's SizeMultiple = weapon size x 0.5 + 0.7) at which the sky level
# moves on; level n hides the scenery of the levels below n, and the sky turns from day to space between
# the first two. They fall at weapon sizes 4.6, 10.6, 48.6, 158.6, 598.6 and 2398.6: a new player who
# wins a round mostly sees space, one with a longer round often goes a level or two further. The scene
# keeps the tuned values; these are for a map added anew.
LEVEL_DISTANCE = [3, 6, 25, 80, 300, 1200]
ENEMY_COUNT = 16
EFFECTS = ["DeadEffect_Particle", "StarExplosion_Group", "BeAttackedEffect_Particle", "AttackEffect_Sprite",
           "AttackEffect_Particle"]


def td(name, level, lo, hi, count, center=(0, 0, 0), size=None, spin=True):
    """One ThingData: a group scattered in a distance band, turned to a random yaw."""
    d = {"Name": name, "Level": level, "minDistance": lo, "maxDistance": hi}
    if any(center):
        d["CenterPos"] = list(center)
    if spin:
        d["RotateB"] = [0, 360, 0]  # RotateA stays (0, 0, 0)
    if size:
        d["Size"] = size
    d["Count"] = count
    return d


# Space: the solar system lies far ahead of the arena and below it, where a camera that has risen with
# the player looks past the world into space (the world fades into the sky by then, so the bodies show
# through): the Sun, and the other bodies in rings around its vertical axis at their own heights. The
# camera's far plane (1500 at distance factor 1) takes them in from factor 5 on.
SUN = (350, -3400, 6200)


def orbit(name, radius, rise, spread=40):
    return td(name, 5, radius - spread, radius + spread, 1, (SUN[0], SUN[1] + rise, SUN[2]))


SPACE = [td("Sun", 5, 0, 0, 1, SUN, spin=False),
         orbit("Planet_Lava", 800, 150), orbit("Moon", 1000, 300), orbit("Planet_Ocean", 1150, 0),
         orbit("Planet_Ice", 1350, 350), orbit("Planet_Ringed", 1550, 150), orbit("Planet_Candy", 1750, 450),
         orbit("Asteroid_A", 1250, -150, 150), orbit("Asteroid_B", 1450, 550, 150), orbit("Asteroid_C", 1650, -50, 150)]

MAPS = [
    {"Name": "Meadow", "half": 200, "ground": 1000, "material": "Ground_Meadow", "creatDistance": 24,
     "things": [td("Grass", 0, 1.5, 20, 240), td("Grass", 0, 20, 100, 220), td("Flower", 0, 3, 60, 90),
                td("Bush", 1, 5, 100, 90), td("Crate", 1, 8, 100, 24), td("Sapling", 1, 8, 110, 60),
                td("Tree", 2, 18, 185, 90), td("Fence", 2, 20, 170, 30), td("StoneFence", 2, 20, 170, 16),
                td("Cart", 2, 20, 160, 10), td("Hay", 2, 15, 160, 20),
                td("House", 3, 55, 185, 16), td("Windmill", 3, 70, 185, 5),
                td("Rock", 4, 110, 185, 8), td("Tower", 4, 120, 185, 5), td("Castle", 4, 120, 170, 2)] + SPACE},
    {"Name": "Desert", "half": 220, "ground": 1100, "material": "Ground_Desert", "creatDistance": 26,
     "things": [td("DryGrass", 0, 1.5, 20, 230), td("DryGrass", 0, 20, 105, 210), td("DesertFlower", 0, 3, 65, 90),
                td("Cactus", 1, 5, 110, 100), td("Crate", 1, 8, 110, 26),
                td("DesertTree", 2, 18, 200, 90), td("StoneFence", 2, 20, 190, 22), td("Cart", 2, 20, 180, 12),
                td("Hay", 2, 20, 180, 12),
                td("AdobeHouse", 3, 55, 205, 18), td("Windmill", 3, 80, 205, 3),
                td("Mesa", 4, 110, 200, 8), td("Tower", 4, 130, 200, 4), td("Castle", 4, 140, 190, 1)] + SPACE},
    {"Name": "Snow", "half": 180, "ground": 950, "material": "Ground_Snow", "creatDistance": 22,
     "things": [td("SnowGrass", 0, 1.5, 20, 230), td("SnowGrass", 0, 20, 95, 200), td("IceFlower", 0, 3, 55, 90),
                td("SnowBush", 1, 5, 95, 80), td("Crate", 1, 8, 95, 18), td("SnowSapling", 1, 8, 105, 60),
                td("SnowTree", 2, 18, 165, 90), td("Fence", 2, 20, 155, 24), td("Sled", 2, 20, 150, 12),
                td("SnowHouse", 3, 55, 165, 16), td("Windmill", 3, 70, 165, 3),
                td("IceRock", 4, 100, 165, 8), td("Tower", 4, 110, 165, 4), td("Castle", 4, 95, 155, 2)] + SPACE},
]


# --- dressing meshes ----------------------------------------------------------------------------


def ring_points(rnd, n, r0, r1):
    out = []
    for k in range(n):
        a = 2 * math.pi * (k + rnd.uniform(-0.3, 0.3)) / n
        r = rnd.uniform(r0, r1)
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


def hills(seed, half, shades, n=40):
    """Low hills round the walls; they take the map's ground material, so the colours are only shades."""
    rnd = random.Random(seed)
    parts = []
    for i, (x, z) in enumerate(ring_points(rnd, n, half + 30, half + 110)):
        r = rnd.uniform(22, 48)
        parts.append(rock(shades[i % len(shades)], r, (x, -r * 0.15, z), seed=100 + i, scale=(1.3, rnd.uniform(0.5, 0.9), 1.3)))
    return parts


def square_fence(half, post, rail, step=8.0, h=1.4):
    parts = []
    n = int(2 * half / step)
    for side in range(4):
        for k in range(n):
            t = -half + k * step
            x, z = [(t, -half), (half, t), (-t, half), (-half, -t)][side]
            parts.append(box(post, (0.35, h, 0.35), (x, h / 2, z)))
        for y in (h * 0.4, h * 0.8):
            if side % 2 == 0:
                parts.append(box(rail, (2 * half, 0.18, 0.12), (0, y, -half if side == 0 else half)))
            else:
                parts.append(box(rail, (0.12, 0.18, 2 * half), (half if side == 1 else -half, y, 0)))
    return parts


def forest(seed, half, builders, n=60, scale=(2.2, 3.2)):
    """Props set round the outside of the walls, grown to landmark size."""
    rnd = random.Random(seed)
    parts = []
    for i, (x, z) in enumerate(ring_points(rnd, n, half + 14, half + 70)):
        s = rnd.uniform(*scale)
        for p in builders[i % len(builders)]():
            q = p.moved()
            q.pos = (x + p.pos[0] * s, p.pos[1] * s, z + p.pos[2] * s)
            q.scale = tuple(c * s for c in p.scale)
            parts.append(q)
    return parts


def ice_blocks(half, step=6.0):
    parts = []
    n = int(2 * half / step)
    for side in range(4):
        for k in range(n):
            t = -half + (k + 0.5) * step
            x, z = [(t, -half), (half, t), (-t, half), (-half, -t)][side]
            h = 1.6 + 0.6 * ((k * 7) % 3)
            parts.append(box(["#cdeefa", "#b5e2f4", "#e6f7fd"][k % 3], (3.2, h, 3.2), (x, h / 2, z), (0, 15 * (k % 4), 0)))
    return parts


def adobe_wall(half, step=10.0):
    parts = []
    for side in range(4):
        n = int(2 * half / step)
        for k in range(n):
            t = -half + (k + 0.5) * step
            x, z = [(t, -half), (half, t), (-t, half), (-half, -t)][side]
            along_x = side % 2 == 0
            parts.append(box("#d9a66c", (step - 1.2, 1.4, 0.8) if along_x else (0.8, 1.4, step - 1.2), (x, 0.7, z)))
            parts.append(box("#c48a52", (1.2, 2.0, 1.2), (x + (step / 2 if along_x else 0), 1.0, z + (0 if along_x else step / 2))))
    return parts


def desert_rocks(seed, half, n=26):
    rnd = random.Random(seed)
    parts = []
    for i, (x, z) in enumerate(ring_points(rnd, n, half + 16, half + 80)):
        h = rnd.uniform(10, 28)
        r = rnd.uniform(5, 10)
        parts += [cyl(["#c8703f", "#d98a4e", "#b8603a"][i % 3], r, h, (x, h / 2, z), seg=6),
                  cyl("#e3a164", r * 1.05, 1.0, (x, h + 0.3, z), seg=6)]
    return parts


def dressing(m):
    name, half = m["Name"], m["half"]
    if name == "Meadow":
        hill_parts = hills(11, half, ["#ffffff", "#e8f0dc", "#d8e6c8", "#f4f8ec"])
        decor = [("Fence", square_fence(half - 4, make_things.PLANK_DARK, make_things.PLANK)),
                 ("Trees", forest(12, half, [make_things.pine, make_things.oak, lambda: make_things.oak(make_things.AUTUMN)]))]
    elif name == "Desert":
        hill_parts = hills(21, half, ["#ffffff", "#f6ead2", "#efdcbc", "#fbf4e6"], 34)
        decor = [("Wall", adobe_wall(half - 4)), ("Rocks", desert_rocks(22, half)),
                 ("Cacti", forest(23, half, [make_things.saguaro, make_things.palm], 30, (1.6, 2.4)))]
    else:
        hill_parts = hills(31, half, ["#ffffff", "#eef4f8", "#e2ecf2", "#f8fbfd"], 44)
        decor = [("IceWall", ice_blocks(half - 4)),
                 ("Trees", forest(32, half, [lambda: make_things.pine(True), make_things.frost_birch], 64))]
    return hill_parts, decor


def mesh_node(name, mesh, material):
    return {"name": name, "components": [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": [material]}]}


def fit_inside(m):
    """Pulls each ground band in so that no thing pokes through the walls or the fence inside them."""
    for d in m["things"]:
        if d["Level"] < 5:
            d["maxDistance"] = round(min(d["maxDistance"], m["half"] - make_things.footprint(d["Name"]) - 5.0), 1)
            assert d["maxDistance"] > d["minDistance"], (m["Name"], d["Name"])


def map_node(m):
    fit_inside(m)
    name, half, ground = m["Name"], m["half"], m["ground"]
    base = "Maps/" + name
    hill_parts, decor = dressing(m)
    write_mesh("Map_%s_Hills" % name, hill_parts)
    decor_nodes = []
    for part, parts in decor:
        write_mesh("Map_%s_%s" % (name, part), parts)
        decor_nodes.append(mesh_node(part, "Map_%s_%s" % (name, part), "Prop"))
    # Tall and thick, so that the joints of a grown rider are pushed back rather than through.
    wall_h, t = 3000.0, 200.0
    walls = []
    for wname, pos, size in [("Wall_South", (0, wall_h / 2 - 20, -half - t / 2), (2 * half + 2 * t, wall_h, t)),
                             ("Wall_North", (0, wall_h / 2 - 20, half + t / 2), (2 * half + 2 * t, wall_h, t)),
                             ("Wall_West", (-half - t / 2, wall_h / 2 - 20, 0), (t, wall_h, 2 * half + 2 * t)),
                             ("Wall_East", (half + t / 2, wall_h / 2 - 20, 0), (t, wall_h, 2 * half + 2 * t))]:
        walls.append({"name": wname, "tag": "Wall", "position": list(pos), "components": [{"type": "BoxCollider", "size": list(size)}]})
    spawn = [[0, 0, 0]] + [[round(12 * math.cos(2 * math.pi * k / 6 + 0.3), 2), 0, round(12 * math.sin(2 * math.pi * k / 6 + 0.3), 2)]
                           for k in range(6)]
    mode = [{"type": "_2_DefaultMode", "EnemyCount": ENEMY_COUNT, "LevelDistance": LEVEL_DISTANCE, "SkyBoxMaterial": "Sky"}]
    node = {"name": name, "children": [
        {"name": "Mode", "components": mode},
        {"name": "CreatPoint"},
        {"name": "SpawnPoints", "children": [{"name": "P%d" % i, "position": p} for i, p in enumerate(spawn)]},
        {"name": "Scene", "active": False, "children": [
            {"name": "Floor", "tag": "Floor", "position": [0, -5, 0],
             "components": [{"type": "BoxCollider", "size": [ground, 10, ground]}]}] + walls +
            [mesh_node("Hills", "Map_%s_Hills" % name, m["material"])]},
        {"name": "Decor", "active": False, "children": decor_nodes}]}
    record = {"Name": name, "isActive": True, "Mode": base + "/Mode", "Width": ground, "Height": ground,
              "material": m["material"], "creatPoint": base + "/CreatPoint", "creatDistance": m["creatDistance"],
              "creatPoints": [base + "/SpawnPoints/P%d" % i for i in range(len(spawn))], "Scene": base + "/Scene",
              "isRandomRotate": False, "ActiveThing": [base + "/Decor"], "ThingsData": m["things"]}
    return node, record


# --- writing Main.json ---------------------------------------------------------------------------


def existing_modes(scene):
    """The round modes' settings as the scene has them now, by map (they are tuned in the scene)."""
    out = {}
    for n in scene["nodes"]:
        if n.get("name") == "Maps":
            for m in n.get("children", []):
                for c in m.get("children", []):
                    if c.get("name") == "Mode" and c.get("components"):
                        out[m["name"]] = c["components"]
    return out


def main():
    with open(SCENE, encoding="utf-8") as f:
        scene = json.load(f)
    modes = existing_modes(scene)
    nodes, records = [], []
    for m in MAPS:
        node, record = map_node(m)
        if m["Name"] in modes:
            node["children"][0]["components"] = modes[m["Name"]]
        nodes.append(node)
        records.append(record)
    units, weapons, unit_datas, weapon_datas = make_skins.shop()

    gm = next(c for n in scene["nodes"] if n.get("name") == "GameManager" for c in n["components"]
              if c["type"] == "_2_GameManager")
    # Keep the manager's fields in their order; new ones go after "Map".
    fields = {"Map": {"MapPanel": "World/Ground", "Maps": records}, "thingTeam": {"thingGroups": make_things.thing_groups()},
              "UnitDatas": {"objectDatas": unit_datas}, "WeaponDatas": {"objectDatas": weapon_datas},
              "shop": {"unitGoodsGroup": units, "weaponGoodsGroup": weapons}}
    ordered = {}
    for k, v in gm.items():
        if k in fields:
            continue
        ordered[k] = v
        if k == "sundries":
            ordered.update(fields)
    gm.clear()
    gm.update(ordered)

    # The effect templates in the manager's "Prefab" group, after the entries already there.
    prefab = next(g for g in gm["sundries"]["objectGroups"] if g["Name"] == "Prefab")
    prefab["objectPacks"] = [p for p in prefab["objectPacks"] if p["Name"] not in EFFECTS] + \
        [{"Name": n, "gameObject": "@" + n} for n in EFFECTS]

    # The maps' own nodes, as one root node right after "World".
    roots = [n for n in scene["nodes"] if n.get("name") != "Maps"]
    at = next(i for i, n in enumerate(roots) if n.get("name") == "World") + 1
    scene["nodes"] = roots[:at] + [{"name": "Maps", "children": nodes}] + roots[at:]
    with open(SCENE, "w", encoding="utf-8") as f:
        f.write(json.dumps(scene, indent=1, ensure_ascii=False))  # the file's own layout


if __name__ == "__main__":
    main()
