#!/usr/bin/env python3
"""Writes the skins: unit skins as copies of the rider template (assets/prefabs/skins/Rider_<Skin>.json)
with their own cloth materials and extra parts on the rider's joints (hats, helmets, capes, horns,
masks: assets/meshes/Acc_*.json), weapon models (assets/prefabs/skins/weapons/*.json with meshes
assets/meshes/Weapon_*.json) and the cloth materials (assets/materials/Cloth_*.json).

The shop records and the template lists that index them go into the shipped scene through
assets/prefabs/things/make_scene.py, which reads UNIT_SKINS and WEAPON_SKINS from here.

Rider joints (engine/anim/RiderSkeleton.h): the head's centre is 0.1 above the joint "Head" (radius
0.15), the chest box spans 0.07 below to 0.23 above "Chest" (0.42 wide, 0.26 deep); the rider faces +z.
Weapon models run along their own +x from the grip at the origin, edge along +z, thin along y, about
2.2 long (the weapon's trigger box reaches 2.4).

Rerun after editing: python3 assets/prefabs/skins/make_skins.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no caches beside the assets

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "things"))
from propkit import ball, box, capsule, cone, cyl, sphere, write_json, write_mesh  # noqa: E402

CLOTH = {
    "White": "#f4f4f2", "Face": "#ffd9b8", "Steel": "#b9c0c9", "SteelDark": "#7d858f", "Blue": "#3f6fd0",
    "Red": "#d8403a", "Black": "#2a2a30", "Brown": "#8a5a32", "Fur": "#b08050", "Green": "#5cb84c",
    "Purple": "#7a4fd0", "Gold": "#f2c641", "Orange": "#ff8a2b", "Cream": "#f3ead8", "Grey": "#8d939c",
    "Navy": "#2d3f6b", "DarkGreen": "#3c7f3b", "Pink": "#ff8ac6",
}

HEAD = "Model/Hips/Spine/Chest/Neck/Head"
CHEST = "Model/Hips/Spine/Chest"
HIPS = "Model/Hips"
MESHES = {
    "torso": ["Model/Hips/Spine/Belly_Mesh", CHEST + "/Chest_Mesh"],
    "pelvis": ["Model/Hips/Pelvis_Mesh"],
    "head": [HEAD + "/Head_Mesh", CHEST + "/Neck/Neck_Mesh"],
    "hands": [CHEST + "/ArmL/ForearmL/HandL_Mesh", CHEST + "/ArmR/ForearmR/HandR/HandR_Mesh"],
    "arms": [CHEST + "/ArmL/ArmL_Mesh", CHEST + "/ArmL/ForearmL/ForearmL_Mesh", CHEST + "/ArmR/ArmR_Mesh",
             CHEST + "/ArmR/ForearmR/ForearmR_Mesh"],
    "legs": ["Model/Hips/LegL/LegL_Mesh", "Model/Hips/LegL/ShinL/ShinL_Mesh", "Model/Hips/LegR/LegR_Mesh",
             "Model/Hips/LegR/ShinR/ShinR_Mesh"],
    "feet": ["Model/Hips/LegL/ShinL/FootL_Mesh", "Model/Hips/LegR/ShinR/FootR_Mesh"],
}
SKINNED = CHEST + "/Chest_Mesh"  # the piece that takes the shop's skinMaterial

C = CLOTH  # shorthand for part colours


# --- accessories (parts in the space of the joint they hang on) ----------------------------------


def knight_helmet():
    return [cyl(C["Steel"], 0.172, 0.2, (0, 0.1, 0), seg=10), sphere(C["Steel"], 0.172, (0, 0.2, 0), seg=10, rings=6,
                                                                        scale=(1, 0.7, 1)),
            box(C["Black"], (0.2, 0.035, 0.05), (0, 0.12, 0.155)), box(C["SteelDark"], (0.03, 0.16, 0.05), (0, 0.06, 0.165)),
            capsule(C["Red"], 0.04, 0.3, (0, 0.33, -0.06), (-35, 0, 0))]


def pirate_hat():
    parts = [cyl(C["Black"], 0.25, 0.035, (0, 0.22, 0), seg=3, rot=(0, 30, 0)), cyl(C["Black"], 0.14, 0.12, (0, 0.29, 0), seg=10),
             ball(C["White"], 0.03, (0, 0.28, 0.14), sub=0),
             # eye patch: a band round the head and a patch over the right eye
             cyl(C["Black"], 0.152, 0.025, (0, 0.14, 0), seg=12, rot=(0, 0, 12)),
             cyl(C["Black"], 0.045, 0.02, (0.055, 0.12, 0.14), seg=8, rot=(90, 0, 0))]
    return parts


def viking_helmet():
    parts = [sphere(C["SteelDark"], 0.168, (0, 0.14, 0), seg=10, rings=6, scale=(1, 0.8, 1)),
             cyl(C["Gold"], 0.172, 0.04, (0, 0.14, 0), seg=10), box(C["SteelDark"], (0.035, 0.12, 0.04), (0, 0.1, 0.16))]
    for s in (-1, 1):
        parts += [cone(C["Cream"], 0.045, 0.18, (s * 0.2, 0.22, 0), seg=6, rot=(0, 0, -s * 60)),
                  cone(C["Cream"], 0.028, 0.12, (s * 0.27, 0.34, 0), seg=6, rot=(0, 0, -s * 15))]
    parts += [ball(C["Orange"], 0.11, (0, -0.02, 0.09), (1.1, 1.0, 0.7)), cone(C["Orange"], 0.07, 0.14, (0, -0.12, 0.1), seg=6,
                                                                              rot=(180, 0, 0))]
    return parts


def viking_cape():
    return [box(C["Fur"], (0.46, 0.55, 0.04), (0, -0.12, -0.16), (8, 0, 0)), capsule(C["Cream"], 0.06, 0.5, (0, 0.2, -0.08), (0, 0, 90))]


def ninja_mask():
    return [cyl(C["Red"], 0.155, 0.04, (0, 0.16, 0), seg=12),
            box(C["Red"], (0.03, 0.16, 0.02), (0.04, 0.1, -0.17), (0, 0, 20)), box(C["Red"], (0.03, 0.14, 0.02), (-0.03, 0.09, -0.17), (0, 0, -25)),
            box(C["Face"], (0.2, 0.05, 0.05), (0, 0.11, 0.135))]


def wizard_hat():
    return [cyl(C["Purple"], 0.26, 0.03, (0, 0.22, 0), seg=12), cone(C["Purple"], 0.15, 0.46, (0, 0.45, -0.03), seg=10, rot=(-12, 0, 0)),
            cyl(C["Gold"], 0.152, 0.035, (0, 0.25, 0), seg=10), ball(C["Gold"], 0.035, (0.08, 0.38, 0.1), sub=0),
            cone(C["White"], 0.1, 0.26, (0, -0.08, 0.1), seg=8, rot=(200, 0, 0))]


def cape(color, collar=None):
    parts = [box(color, (0.48, 0.7, 0.03), (0, -0.2, -0.16), (6, 0, 0))]
    if collar:
        parts.append(capsule(collar, 0.055, 0.52, (0, 0.22, -0.06), (0, 0, 90)))
    return parts


def crown():
    parts = [cyl(C["Gold"], 0.13, 0.08, (0, 0.25, 0), seg=10)]
    for k in range(5):
        a = 2 * math.pi * k / 5
        parts.append(cone(C["Gold"], 0.035, 0.09, (0.11 * math.cos(a), 0.33, 0.11 * math.sin(a)), seg=4))
    parts += [ball(C["Red"], 0.03, (0, 0.25, 0.13), sub=0), ball(C["Blue"], 0.022, (0.1, 0.25, 0.08), sub=0)]
    return parts


def dino_head():
    parts = [box(C["Green"], (0.22, 0.12, 0.16), (0, 0.07, 0.18)), ball(C["Black"], 0.022, (0.06, 0.14, 0.25), sub=0),
             ball(C["Black"], 0.022, (-0.06, 0.14, 0.25), sub=0)]
    for x in (-0.07, -0.025, 0.025, 0.07):
        parts.append(cone(C["White"], 0.015, 0.04, (x, 0.0, 0.25), seg=4, rot=(180, 0, 0)))
    parts += [cone(C["Orange"], 0.04, 0.1, (0, 0.26, -0.02), seg=5), cone(C["Orange"], 0.035, 0.08, (0, 0.2, -0.12), seg=5,
                                                                        rot=(-40, 0, 0))]
    return parts


def dino_spikes():
    return [cone(C["Orange"], 0.05, 0.12, (0, 0.16, -0.16), seg=5, rot=(-70, 0, 0)),
            cone(C["Orange"], 0.05, 0.12, (0, 0.02, -0.16), seg=5, rot=(-80, 0, 0))]


def dino_tail():
    return [cone(C["Green"], 0.11, 0.55, (0, -0.02, -0.36), seg=8, rot=(-105, 0, 0)),
            cone(C["Orange"], 0.04, 0.1, (0, 0.09, -0.3), seg=5, rot=(-40, 0, 0))]


def astronaut_helmet():
    return [sphere(C["White"], 0.215, (0, 0.1, 0), seg=12, rings=8), sphere(C["Navy"], 0.16, (0, 0.11, 0.09), seg=10, rings=6,
                                                                          scale=(1, 0.75, 0.8)),
            ball(C["White"], 0.05, (0.2, 0.12, 0), (0.6, 1, 1)), cyl(C["Grey"], 0.01, 0.18, (0.19, 0.3, -0.05), seg=5),
            ball(C["Red"], 0.022, (0.19, 0.4, -0.05), sub=0)]


def astronaut_pack():
    return [box(C["Grey"], (0.3, 0.34, 0.14), (0, 0.06, -0.2)), box(C["White"], (0.2, 0.08, 0.03), (0, 0.14, -0.28)),
            cyl(C["SteelDark"], 0.04, 0.3, (0.1, 0.0, -0.28), seg=6), cyl(C["SteelDark"], 0.04, 0.3, (-0.1, 0.0, -0.28), seg=6)]


def chef_hat():
    return [cyl(C["White"], 0.13, 0.14, (0, 0.27, 0), seg=10), ball(C["White"], 0.1, (0.06, 0.38, 0.03)),
            ball(C["White"], 0.1, (-0.06, 0.38, -0.02)), ball(C["White"], 0.09, (0, 0.41, 0.06)),
            capsule(C["Black"], 0.02, 0.1, (0.045, 0.045, 0.14), (0, 0, 75)), capsule(C["Black"], 0.02, 0.1, (-0.045, 0.045, 0.14), (0, 0, -75))]


def chef_apron():
    return [box(C["White"], (0.34, 0.46, 0.02), (0, 0.0, 0.14)), cone(C["Red"], 0.06, 0.08, (0, 0.2, 0.13), seg=4, rot=(180, 0, 0))]


def pumpkin_head():
    parts = []
    for k in range(6):
        a = 2 * math.pi * k / 6
        parts.append(ball(C["Orange"], 0.12, (0.08 * math.cos(a), 0.1, 0.08 * math.sin(a)), (0.8, 1.0, 0.8)))
    parts += [cyl(C["DarkGreen"], 0.025, 0.08, (0, 0.24, 0), seg=5, rot=(0, 0, 12)),
              cone(C["Black"], 0.04, 0.05, (0.06, 0.14, 0.175), seg=3, rot=(90, 0, 0)),
              cone(C["Black"], 0.04, 0.05, (-0.06, 0.14, 0.175), seg=3, rot=(90, 0, 0)),
              box(C["Black"], (0.13, 0.03, 0.03), (0, 0.05, 0.18))]
    return parts


# --- the unit skins ------------------------------------------------------------------------------
# name, template, shop type, level, colours by body part, accessories {joint path: builder}
UNIT_SKINS = [
    ("小白人", "Rider_Base", "Default", 0, None, {}),
    ("小骑士", "Rider_Knight", "Default", 1,
     {"torso": "Blue", "pelvis": "SteelDark", "arms": "Steel", "legs": "Steel", "feet": "SteelDark", "head": "Face",
      "hands": "SteelDark"}, {HEAD: knight_helmet}),
    ("小海盗", "Rider_Pirate", "Default", 1,
     {"torso": "Red", "pelvis": "Navy", "arms": "White", "legs": "Navy", "feet": "Black", "head": "Face", "hands": "Face"},
     {HEAD: pirate_hat}),
    ("小厨师", "Rider_Chef", "Default", 1,
     {"torso": "White", "pelvis": "Grey", "arms": "White", "legs": "Grey", "feet": "Black", "head": "Face", "hands": "Face"},
     {HEAD: chef_hat, CHEST: chef_apron}),
    ("小忍者", "Rider_Ninja", "Default", 2,
     {"torso": "Black", "pelvis": "Black", "arms": "Black", "legs": "Black", "feet": "Black", "head": "Black",
      "hands": "Black"}, {HEAD: ninja_mask}),
    ("小维京", "Rider_Viking", "Default", 2,
     {"torso": "Fur", "pelvis": "Brown", "arms": "Face", "legs": "DarkGreen", "feet": "Brown", "head": "Face", "hands": "Face"},
     {HEAD: viking_helmet, CHEST: viking_cape}),
    ("小恐龙", "Rider_Dino", "Default", 3,
     {"torso": "Green", "pelvis": "Green", "arms": "Green", "legs": "Green", "feet": "DarkGreen", "head": "Green",
      "hands": "Green"}, {HEAD: dino_head, CHEST: dino_spikes, HIPS: dino_tail}),
    ("小巫师", "Rider_Wizard", "Default", 3,
     {"torso": "Purple", "pelvis": "Purple", "arms": "Purple", "legs": "Navy", "feet": "Brown", "head": "Face", "hands": "Face"},
     {HEAD: wizard_hat, CHEST: lambda: cape(C["Navy"])}),
    ("小国王", "Rider_King", "Default", 4,
     {"torso": "Red", "pelvis": "Gold", "arms": "White", "legs": "Red", "feet": "Black", "head": "Face", "hands": "Face"},
     {HEAD: crown, CHEST: lambda: cape(C["Red"], C["White"])}),
    ("小宇航员", "Rider_Astronaut", "SignIn", 3,
     {"torso": "White", "pelvis": "White", "arms": "White", "legs": "White", "feet": "Grey", "head": "Face", "hands": "Grey"},
     {HEAD: astronaut_helmet, CHEST: astronaut_pack}),
    ("南瓜头", "Rider_Pumpkin", "SignIn", 4,
     {"torso": "Purple", "pelvis": "Black", "arms": "Black", "legs": "Black", "feet": "Black", "head": "Orange",
      "hands": "Green"}, {HEAD: pumpkin_head, CHEST: lambda: cape(C["Black"], C["Orange"])}),
]


# --- weapons: +x from the grip ------------------------------------------------------------------


def along(prim_builder, *args, **kw):
    """A primitive whose axis (y) is laid along +x."""
    kw["rot"] = (0, 0, -90)
    return prim_builder(*args, **kw)


def sword():
    return [ball(C["Gold"], 0.05, (-0.14, 0, 0), sub=0), along(cyl, C["Brown"], 0.035, 0.3, (0.02, 0, 0), seg=8),
            box(C["Gold"], (0.07, 0.08, 0.44), (0.2, 0, 0)), box("#dfe6ee", (1.72, 0.05, 0.18), (1.1, 0, 0)),
            box("#aab4c0", (1.6, 0.055, 0.04), (1.08, 0, 0)),
            Part_flat_tip("#dfe6ee", 0.09, 0.3, (2.11, 0, 0))]


def Part_flat_tip(color, r, h, pos):
    # A four-sided cone laid along +x and flattened to the blade's thickness.
    return cone(color, r, h, pos, seg=4, rot=(0, 0, -90), scale=(0.28, 1, 1))


def battle_axe():
    return [along(cyl, C["Brown"], 0.045, 2.1, (0.9, 0, 0), seg=8), box(C["SteelDark"], (0.16, 0.1, 0.16), (1.75, 0, 0)),
            box("#cfd6de", (0.46, 0.06, 0.42), (1.78, 0, 0.27)), box("#eef2f6", (0.6, 0.045, 0.08), (1.78, 0, 0.5)),
            box("#cfd6de", (0.3, 0.06, 0.2), (1.78, 0, -0.16)), cone(C["SteelDark"], 0.05, 0.14, (1.97, 0, 0), seg=6, rot=(0, 0, -90))]


def hammer():
    return [along(cyl, C["Brown"], 0.045, 1.8, (0.75, 0, 0), seg=8), box(C["Black"], (0.3, 0.1, 0.1), (0.0, 0, 0)),
            box(C["SteelDark"], (0.5, 0.42, 0.42), (1.85, 0, 0)), box(C["Steel"], (0.54, 0.3, 0.3), (1.85, 0, 0)),
            box(C["Gold"], (0.08, 0.45, 0.45), (1.6, 0, 0)), box(C["Gold"], (0.08, 0.45, 0.45), (2.1, 0, 0))]


def spear():
    return [along(cyl, "#a0703e", 0.035, 2.0, (0.85, 0, 0), seg=8), along(cyl, C["Red"], 0.05, 0.08, (1.85, 0, 0), seg=8),
            along(cone, "#e6ecf2", 0.1, 0.5, (2.13, 0, 0), seg=4), ball(C["SteelDark"], 0.05, (-0.16, 0, 0), sub=0),
            box(C["Red"], (0.2, 0.02, 0.12), (1.78, 0, 0.09), (0, 0, 0))]


def scythe():
    parts = [along(cyl, "#5a3a24", 0.04, 2.1, (0.9, 0, 0), seg=8), box(C["SteelDark"], (0.1, 0.09, 0.12), (1.9, 0, 0))]
    # The blade: a curve of short segments hooking back toward the grip, edge on +z.
    x, z, a = 1.95, 0.05, 100.0
    for i in range(6):
        rad = math.radians(a)
        seg_len = 0.2
        cx, cz = x + math.cos(rad) * seg_len / 2, z + math.sin(rad) * seg_len / 2
        parts.append(box(["#d9dee6", "#c3cad3"][i % 2], (0.22, 0.035, 0.12 - i * 0.012), (cx, 0, cz), (0, -a, 0)))
        x, z, a = x + math.cos(rad) * seg_len, z + math.sin(rad) * seg_len, a + 17
    return parts


def bat():
    return [ball(C["Black"], 0.055, (-0.12, 0, 0), sub=0), along(cyl, C["Black"], 0.04, 0.3, (0.02, 0, 0), seg=8),
            cone("#d9a45c", 0.1, 1.6, (0.9, 0, 0), seg=8, rot=(0, 0, 90)), along(cyl, "#d9a45c", 0.1, 0.4, (1.9, 0, 0), seg=8),
            ball("#d9a45c", 0.1, (2.1, 0, 0), scale=(0.5, 1, 1), sub=1), box(C["Red"], (0.06, 0.22, 0.22), (0.3, 0, 0))]


def lollipop():
    parts = [along(cyl, C["White"], 0.03, 1.6, (0.68, 0, 0), seg=6)]
    for i, (r, c) in enumerate([(0.42, C["Pink"]), (0.31, C["White"]), (0.2, "#5bc8ff"), (0.1, C["White"])]):
        parts.append(cyl(c, r, 0.09 + i * 0.012, (1.9, 0, 0), seg=14))
    return parts


def salted_fish():
    return [ball("#9fb3c8", 0.2, (1.1, 0, 0), scale=(4.5, 0.35, 1.1)), cone("#8aa1b8", 0.22, 0.34, (-0.12, 0, 0), seg=4,
                                                                        rot=(0, 0, 90), scale=(1, 1, 0.25)),
            ball(C["Black"], 0.035, (1.85, 0.06, 0.1), sub=0), ball(C["White"], 0.05, (1.85, 0.05, 0.09), sub=0),
            cone("#8aa1b8", 0.12, 0.3, (1.05, 0, 0.24), seg=3, rot=(90, 0, 0), scale=(1, 1, 0.3)),
            cone("#8aa1b8", 0.1, 0.25, (1.05, 0, -0.22), seg=3, rot=(-90, 0, 0), scale=(1, 1, 0.3))]


# name, template, type, level, builder
WEAPON_SKINS = [
    ("剑", "Weapon_Longsword", "Default", 0, sword),
    ("斧", "Weapon_BattleAxe", "Default", 1, battle_axe),
    ("锤", "Weapon_Hammer", "Default", 1, hammer),
    ("矛", "Weapon_Spear", "Default", 2, spear),
    ("球棒", "Weapon_Bat", "Default", 2, bat),
    ("镰刀", "Weapon_Scythe", "Default", 3, scythe),
    ("棒棒糖", "Weapon_Lollipop", "Default", 3, lollipop),
    ("咸鱼", "Weapon_SaltedFish", "SignIn", 4, salted_fish),
]


def unit_template(name, colors, accessories):
    mats = {}
    for part, cname in colors.items():
        for path in MESHES[part]:
            kind = "SkinnedMeshRenderer" if path == SKINNED else "MeshRenderer"
            mats[path] = {kind: {"materials": ["Cloth_" + cname]}}
    for joint, build in accessories.items():
        acc = name.replace("Rider_", "Acc_") + "_" + joint.split("/")[-1]
        write_mesh(acc, build())
        mats.setdefault(joint, {})["children"] = [
            {"name": acc, "components": [{"type": "MeshFilter", "mesh": acc}, {"type": "MeshRenderer", "materials": ["Prop"]}]}]
    write_json(os.path.join("assets", "prefabs", "skins", name + ".json"), {"template": "Rider_Base", "name": name, "set": mats})


def weapon_template(name, parts):
    write_mesh(name, parts)
    write_json(os.path.join("assets", "prefabs", "skins", "weapons", name + ".json"),
          {"name": name, "components": [{"type": "MeshFilter", "mesh": name}, {"type": "MeshRenderer", "materials": ["Prop"]}]})


def shop():
    """The shop records and the template lists, as scene data."""
    units = [{"Name": n, "ID": i, "Type": t, "Level": lvl, "skinMaterial": "Cloth_" + c["torso"] if c else "RiderSkin"}
             for i, (n, _, t, lvl, c, _) in enumerate(UNIT_SKINS)]
    weapons = [{"Name": n, "ID": i, "Type": t, "Level": lvl, "isRight": False}
               for i, (n, _, t, lvl, _) in enumerate(WEAPON_SKINS)]
    unit_datas = [{"Name": tpl, "Obejct": "@" + tpl} for _, tpl, _, _, _, _ in UNIT_SKINS]
    weapon_datas = [{"Name": tpl, "Obejct": "@" + tpl} for _, tpl, _, _, _ in WEAPON_SKINS]
    return units, weapons, unit_datas, weapon_datas


def main():
    for cname, color in CLOTH.items():
        write_json(os.path.join("assets", "materials", "Cloth_" + cname + ".json"), {"shader": "Standard", "color": color})
    for _, tpl, _, _, colors, acc in UNIT_SKINS:
        if colors:
            unit_template(tpl, colors, acc)
    for _, tpl, _, _, build in WEAPON_SKINS:
        weapon_template(tpl, build())


if __name__ == "__main__":
    main()
