#!/usr/bin/env python3
"""Writes the rider's clips (clips/*.json) from the key poses below.

The JSON files are the assets; this script only keeps the poses readable and the cycles
consistent. Run it from anywhere: python3 assets/anim/rider_clips.py

Angles are Euler degrees (x, y, z) in the joint's parent, applied z, then x, then y.
Limbs hang along -y: x < 0 swings a limb forward, z > 0 swings it toward the body's right.
On the spine, neck and hips x > 0 bends forward. The blade lies along HandR's +z.
"""
import json
import os

HIPS = "Model/Hips"
SPINE = HIPS + "/Spine"
CHEST = SPINE + "/Chest"
PATHS = {
    "Hips": HIPS,
    "Spine": SPINE,
    "Chest": CHEST,
    "Neck": CHEST + "/Neck",
    "Head": CHEST + "/Neck/Head",
    "ArmL": CHEST + "/ArmL",
    "ForearmL": CHEST + "/ArmL/ForearmL",
    "ArmR": CHEST + "/ArmR",
    "ForearmR": CHEST + "/ArmR/ForearmR",
    "HandR": CHEST + "/ArmR/ForearmR/HandR",
    "LegL": HIPS + "/LegL",
    "ShinL": HIPS + "/LegL/ShinL",
    "LegR": HIPS + "/LegR",
    "ShinR": HIPS + "/LegR/ShinR",
}
STAND = {name: (0, 0, 0) for name in PATHS}
STAND["pos"] = (0, 0.9, 0)  # the hips' height


def pose(base, **joints):
    p = dict(base)
    p.update(joints)
    return p


# --- weapon arm: 0 on the blend axis is raised (charged), 1 is struck down -----------------------
ARM_RAISED = dict(ArmR=(-165, 0, 8), ForearmR=(-35, 0, 0), HandR=(0, 0, 0))
ARM_STRUCK = dict(ArmR=(-70, 0, 8), ForearmR=(-12, 0, 0), HandR=(100, 0, 0))

# --- standing guard --------------------------------------------------------------------------
GUARD = pose(STAND, pos=(0, 0.88, 0), Spine=(4, 0, 0), Chest=(2, 0, 0), Neck=(-4, 0, 0), Head=(-2, 0, 0),
             ArmL=(-35, 0, -12), ForearmL=(-70, 0, 0), ArmR=(-25, 0, 10), ForearmR=(-85, 0, 0),
             LegL=(-8, 0, -6), ShinL=(14, 0, 0), LegR=(4, 0, 6), ShinR=(10, 0, 0))
GUARD_IN = pose(GUARD, pos=(0, 0.886, 0), Chest=(-2, 0, 0), Neck=(-2, 0, 0), ArmR=(-28, 0, 10),
                ArmL=(-37, 0, -12))

# --- walking: left foot forward at 0, right foot forward at half the cycle --------------------
WALK_A = pose(STAND, pos=(0, 0.87, 0), Hips=(0, 6, 0), Spine=(6, 0, 0), Chest=(0, -8, 0), Head=(-4, 2, 0),
              LegL=(-28, 0, -2), ShinL=(6, 0, 0), LegR=(24, 0, 2), ShinR=(18, 0, 0),
              ArmL=(22, 0, -6), ForearmL=(-15, 0, 0))
WALK_B = pose(WALK_A, pos=(0, 0.91, 0), Hips=(0, 0, 0), Chest=(0, 0, 0), Head=(-4, 0, 0),
              LegL=(-4, 0, -2), ShinL=(6, 0, 0), LegR=(-8, 0, 2), ShinR=(55, 0, 0),
              ArmL=(0, 0, -6), ForearmL=(-28, 0, 0))
WALK_C = pose(WALK_A, Hips=(0, -6, 0), Chest=(0, 8, 0), Head=(-4, -2, 0),
              LegL=(24, 0, -2), ShinL=(18, 0, 0), LegR=(-28, 0, 2), ShinR=(6, 0, 0),
              ArmL=(-22, 0, -6), ForearmL=(-40, 0, 0))
WALK_D = pose(WALK_B, LegL=(-8, 0, -2), ShinL=(55, 0, 0), LegR=(-4, 0, 2), ShinR=(6, 0, 0))
WALK = [WALK_A, WALK_B, WALK_C, WALK_D]


def bend(p, **lean):
    """p with the x angles of some joints increased (a lean on top of a cycle)."""
    q = dict(p)
    for name, dx in lean.items():
        x, y, z = q[name]
        q[name] = (x + dx, y, z)
    return q


def walk(arm, **lean):
    cycle = WALK + [WALK_A]
    return [(i * 0.2, bend(pose(p, **arm), **lean)) for i, p in enumerate(cycle)]


# --- on all fours: trunk level, thighs and arms upright, shins on the ground ------------------
FOURS = pose(STAND, pos=(0, 0.48, 0), Hips=(80, 0, 0), Spine=(4, 0, 0), Chest=(-4, 0, 0),
             Neck=(-62, 0, 0), Head=(-10, 0, 0),
             ArmL=(-80, 0, -4), ForearmL=(0, 0, 0), ArmR=(-80, 0, 4), ForearmR=(0, 0, 0), HandR=(0, 0, 0),
             LegL=(-80, 0, -4), ShinL=(90, 0, 0), LegR=(-80, 0, 4), ShinR=(90, 0, 0))
# Diagonal pairs move together: left leg with right arm.
# A shin stays on the ground when its bend is the thigh's forward swing + 90.
CRAWL_A = pose(FOURS, Hips=(80, 4, -3), LegL=(-98, 0, -4), ShinL=(108, 0, 0), ArmR=(-98, 0, 4),
               LegR=(-62, 0, 4), ShinR=(72, 0, 0), ArmL=(-62, 0, -4))
CRAWL_B = pose(FOURS, pos=(0, 0.5, 0), Hips=(80, 0, 0), LegR=(-80, 0, 4), ShinR=(104, 0, 0),
               ArmL=(-80, 0, -4), ForearmL=(25, 0, 0))
CRAWL_C = pose(FOURS, Hips=(80, -4, 3), LegL=(-62, 0, -4), ShinL=(72, 0, 0), ArmR=(-62, 0, 4),
               LegR=(-98, 0, 4), ShinR=(108, 0, 0), ArmL=(-98, 0, -4))
CRAWL_D = pose(FOURS, pos=(0, 0.5, 0), Hips=(80, 0, 0), LegL=(-80, 0, -4), ShinL=(104, 0, 0),
               ArmR=(-80, 0, 4), ForearmR=(25, 0, 0))

# --- sitting astride a mount: the root is the seat ---------------------------------------------
SIT = pose(STAND, pos=(0, 0.12, 0), Spine=(6, 0, 0), Head=(-6, 0, 0),
           LegL=(-40, 0, -38), ShinL=(75, 0, 0), LegR=(-40, 0, 38), ShinR=(75, 0, 0),
           ArmL=(-45, 0, -15), ForearmL=(-45, 0, 0))
SIT_UP = pose(SIT, pos=(0, 0.15, 0), Hips=(-4, 0, 0), Spine=(8, 0, 0), ArmL=(-50, 0, -15))

# --- knocked down ------------------------------------------------------------------------------
RECOIL = pose(STAND, pos=(0, 0.88, -0.08), Hips=(-18, 0, 0), Spine=(-8, 0, 0), Neck=(-10, 0, 0), Head=(-10, 0, 0),
              ArmL=(-120, 0, -40), ForearmL=(-30, 0, 0), ArmR=(-120, 0, 40), ForearmR=(-30, 0, 0),
              LegL=(-15, 0, -5), ShinL=(20, 0, 0), LegR=(5, 0, 5), ShinR=(10, 0, 0))
SLUMP = pose(STAND, pos=(0, 0.65, 0.02), Hips=(45, 0, 0), Spine=(6, 0, 0), Neck=(-30, 0, 0),
             ArmL=(-95, 0, -10), ArmR=(-95, 0, 10), LegL=(-60, 0, -4), ShinL=(80, 0, 0),
             LegR=(-55, 0, 4), ShinR=(75, 0, 0))

# --- victory dance: hips swing side to side, arms wave overhead in turn ----------------------------
DANCE_L = pose(STAND, pos=(-0.05, 0.85, 0), Hips=(0, 8, 6), Spine=(0, -6, -4), Chest=(0, -6, 0),
               Neck=(0, 0, -6), Head=(-5, 0, -6),
               ArmL=(0, 0, -165), ForearmL=(0, 0, -25), ArmR=(0, 0, 100), ForearmR=(0, 0, 70),
               LegL=(-10, 0, -8), ShinL=(25, 0, 0), LegR=(5, 0, 6), ShinR=(10, 0, 0))
DANCE_UP = pose(STAND, pos=(0, 0.92, 0), Head=(-8, 0, 0),
                ArmL=(0, 0, -120), ForearmL=(0, 0, -40), ArmR=(0, 0, 120), ForearmR=(0, 0, 40),
                LegL=(0, 0, -4), LegR=(0, 0, 4))
DANCE_R = pose(STAND, pos=(0.05, 0.85, 0), Hips=(0, -8, -6), Spine=(0, 6, 4), Chest=(0, 6, 0),
               Neck=(0, 0, 6), Head=(-5, 0, 6),
               ArmL=(0, 0, -100), ForearmL=(0, 0, -70), ArmR=(0, 0, 165), ForearmR=(0, 0, 25),
               LegL=(5, 0, -6), ShinL=(10, 0, 0), LegR=(-10, 0, 8), ShinR=(25, 0, 0))

CLIPS = {
    "Defence": dict(length=2.0, loop=True, keys=[(0, GUARD), (1.0, GUARD_IN), (2.0, GUARD)]),
    # The guard's other end on the blend axis: a swing from standing chops from here into the guard.
    "Defence_Raised": dict(length=2.0, loop=True,
                           keys=[(0, pose(GUARD, **ARM_RAISED)), (1.0, pose(GUARD_IN, **ARM_RAISED)),
                                 (2.0, pose(GUARD, **ARM_RAISED))]),
    "Walk_Raised": dict(length=0.8, loop=True, keys=walk(ARM_RAISED, Chest=-6)),
    "Walk_Lowered": dict(length=0.8, loop=True, keys=walk(ARM_STRUCK, Spine=8, Chest=8)),
    "Climb": dict(length=0.9, loop=True,
                  keys=[(0, CRAWL_A), (0.225, CRAWL_B), (0.45, CRAWL_C), (0.675, CRAWL_D), (0.9, CRAWL_A)]),
    "Idle_Climb": dict(length=2.0, loop=True,
                       keys=[(0, pose(FOURS, Head=(-10, -8, 0))),
                             (1.0, pose(FOURS, pos=(0, 0.472, 0), Chest=(-7, 0, 0), Head=(-6, 8, 0))),
                             (2.0, pose(FOURS, Head=(-10, -8, 0)))]),
    "Ride_Raised": dict(length=1.0, loop=True,
                        keys=[(0, pose(SIT, **ARM_RAISED, Chest=(-6, 0, 0))),
                              (0.5, pose(SIT_UP, **ARM_RAISED, Chest=(-6, 0, 0))),
                              (1.0, pose(SIT, **ARM_RAISED, Chest=(-6, 0, 0)))]),
    "Ride_Lowered": dict(length=1.0, loop=True,
                         keys=[(0, pose(SIT, **ARM_STRUCK, Spine=(14, 0, 0), Chest=(10, 0, 0))),
                               (0.5, pose(SIT_UP, **ARM_STRUCK, Spine=(16, 0, 0), Chest=(10, 0, 0))),
                               (1.0, pose(SIT, **ARM_STRUCK, Spine=(14, 0, 0), Chest=(10, 0, 0)))]),
    "Fall": dict(length=0.6, loop=False, keys=[(0, STAND), (0.15, RECOIL), (0.35, SLUMP), (0.6, FOURS)]),
    "Dance": dict(length=1.2, loop=True,
                  keys=[(0, DANCE_L), (0.3, DANCE_UP), (0.6, DANCE_R), (0.9, DANCE_UP), (1.2, DANCE_L)]),
}


def num(x):
    r = round(float(x), 4)
    return int(r) if r == int(r) else r


def key_line(t, v):
    return json.dumps([num(t)] + [num(c) for c in v])


def passes_through(a, b, c):
    return all((x < y < z) or (x > y > z) or (x == y == z) for x, y, z in zip(a, b, c))


def turning_points(keys):
    """Smooth keys ease in and out, so a key the motion merely passes through would make it
    stutter there: keep the first and last keys and the ones where the motion turns."""
    if len({v for _, v in keys}) == 1:
        return keys[:1]  # a joint that holds still in a clip gets one key
    kept = [keys[0]]
    for i in range(1, len(keys) - 1):
        if not passes_through(kept[-1][1], keys[i][1], keys[i + 1][1]):
            kept.append(keys[i])
    kept.append(keys[-1])
    return kept


def build(spec):
    tracks = {}
    for name, path in PATHS.items():
        track = {"rotation": turning_points([(t, p[name]) for t, p in spec["keys"]])}
        if name == "Hips":
            track["position"] = turning_points([(t, p["pos"]) for t, p in spec["keys"]])
        tracks[path] = track
    return tracks


def write(name, spec, folder):
    tracks = build(spec)
    lines = ["{", '  "length": %s,' % num(spec["length"]), '  "loop": %s,' % str(spec["loop"]).lower(),
             '  "interpolation": "smooth",', '  "tracks": {']
    items = sorted(tracks.items())
    for i, (path, track) in enumerate(items):
        parts = []
        for channel in ("rotation", "position"):
            if channel in track:
                keys = ",\n        ".join(key_line(t, v) for t, v in track[channel])
                parts.append('      "%s": [\n        %s\n      ]' % (channel, keys))
        lines.append('    "%s": {\n%s\n    }%s' % (path, ",\n".join(parts), "," if i + 1 < len(items) else ""))
    lines += ["  }", "}"]
    with open(os.path.join(folder, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clips")
    os.makedirs(out, exist_ok=True)
    for clip_name, clip_spec in CLIPS.items():
        write(clip_name, clip_spec, out)
