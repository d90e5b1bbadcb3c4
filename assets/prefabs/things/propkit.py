"""Helpers shared by the content generators: closed low-poly parts, their bounds, and JSON writing.

A part is one primitive of the mesh loader (assets/meshes/*.json) with its placement and colour.
Every primitive the kit uses is closed, so a mesh made of them has a positive volume and cuts
into closed halves. Bounds are computed from the primitives' own vertices, so box colliders fit.
"""

import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def _rot(e):
    """Euler degrees applied Z, then X, then Y (the engine's order), as a 3x3 matrix."""
    x, y, z = (math.radians(a) for a in e)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    return mul(ry, mul(rx, rz))


def _sphere_points(r, n=16):
    pts = []
    for i in range(n + 1):
        t = math.pi * i / n
        for j in range(n):
            p = 2 * math.pi * j / n
            pts.append((r * math.sin(t) * math.cos(p), r * math.cos(t), r * math.sin(t) * math.sin(p)))
    return pts


def _ring(r, y, n):
    return [(r * math.cos(2 * math.pi * j / n), y, r * math.sin(2 * math.pi * j / n)) for j in range(n)]


def _points(prim, a):
    """Points whose bounds are the primitive's bounds (exact for boxes, cylinders and cones)."""
    if prim == "Box":
        x, y, z = a["x"] / 2, a["y"] / 2, a["z"] / 2
        return [(sx * x, sy * y, sz * z) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    if prim == "Cylinder":
        h = a["height"] / 2
        return _ring(a["radius"], -h, a["segments"]) + _ring(a["radius"], h, a["segments"])
    if prim == "Cone":
        h = a["height"] / 2
        return _ring(a["radius"], -h, a["segments"]) + [(0, h, 0)]
    if prim in ("Sphere", "Icosphere"):
        return _sphere_points(a["radius"])
    if prim == "Capsule":
        r, h = a["radius"], a["height"] / 2 - a["radius"]
        return [(x, y + s * h, z) for (x, y, z) in _sphere_points(r) for s in (-1, 1) if y * s >= 0]
    if prim == "Rock":  # radial noise of 0.78..1.18, squashed to 0.72 in y
        return [(x * 1.18, y * 1.18 * 0.72, z * 1.18) for (x, y, z) in _sphere_points(a["radius"])]
    raise ValueError(prim)


DEFAULTS = {
    "Box": {"x": 1, "y": 1, "z": 1},
    "Cylinder": {"radius": 0.5, "height": 1, "segments": 8},
    "Cone": {"radius": 0.5, "height": 1, "segments": 8},
    "Sphere": {"radius": 0.5, "segments": 8, "rings": 6},
    "Icosphere": {"radius": 0.5, "subdivisions": 1},
    "Capsule": {"radius": 0.25, "height": 1, "segments": 8, "rings": 2},
    "Rock": {"radius": 0.5, "seed": 1, "subdivisions": 1},
}


class Part:
    def __init__(self, prim, color, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), **params):
        self.prim, self.color = prim, color
        self.pos, self.rot, self.scale = tuple(pos), tuple(rot), tuple(scale)
        self.params = dict(DEFAULTS[prim])
        self.params.update(params)

    def world_points(self):
        m = _rot(self.rot)
        out = []
        for p in _points(self.prim, self.params):
            q = [p[i] * self.scale[i] for i in range(3)]
            out.append(tuple(sum(m[i][k] * q[k] for k in range(3)) + self.pos[i] for i in range(3)))
        return out

    def moved(self, offset=(0, 0, 0), color=None):
        p = Part(self.prim, color or self.color, [self.pos[i] + offset[i] for i in range(3)], self.rot, self.scale)
        p.params = dict(self.params)
        return p

    def to_json(self):
        d = {"primitive": self.prim}
        d.update({k: _num(v) for k, v in self.params.items()})
        if any(self.pos):
            d["position"] = [_num(v) for v in self.pos]
        if any(self.rot):
            d["rotation"] = [_num(v) for v in self.rot]
        if self.scale != (1, 1, 1):
            d["scale"] = [_num(v) for v in self.scale]
        d["color"] = self.color
        return d


def _num(v):
    if isinstance(v, float):
        v = round(v, 4)
        return int(v) if v == int(v) and abs(v) < 1e6 else v
    return v


# --- shorthand constructors ---------------------------------------------------------------------


def box(c, size, pos=(0, 0, 0), rot=(0, 0, 0)):
    return Part("Box", c, pos, rot, x=size[0], y=size[1], z=size[2])


def cyl(c, r, h, pos=(0, 0, 0), seg=8, rot=(0, 0, 0), scale=(1, 1, 1)):
    return Part("Cylinder", c, pos, rot, scale, radius=r, height=h, segments=seg)


def cone(c, r, h, pos=(0, 0, 0), seg=8, rot=(0, 0, 0), scale=(1, 1, 1)):
    return Part("Cone", c, pos, rot, scale, radius=r, height=h, segments=seg)


def ball(c, r, pos=(0, 0, 0), scale=(1, 1, 1), sub=1, rot=(0, 0, 0)):
    return Part("Icosphere", c, pos, rot, scale, radius=r, subdivisions=sub)


def sphere(c, r, pos=(0, 0, 0), seg=10, rings=6, scale=(1, 1, 1), rot=(0, 0, 0)):
    return Part("Sphere", c, pos, rot, scale, radius=r, segments=seg, rings=rings)


def capsule(c, r, h, pos=(0, 0, 0), rot=(0, 0, 0), seg=8):
    return Part("Capsule", c, pos, rot, radius=r, height=h, segments=seg, rings=2)


def rock(c, r, pos=(0, 0, 0), seed=1, scale=(1, 1, 1), rot=(0, 0, 0), sub=1):
    return Part("Rock", c, pos, rot, scale, radius=r, seed=seed, subdivisions=sub)


def prism(c, width, height, length, pos, rot_y=0):
    """A triangular prism (a gable roof): ridge along x (or turned by rot_y), base at pos's y."""
    r = 1.0
    # A three-sided cylinder laid on its side: one edge up, the base 0.5 below the axis.
    return Part("Cylinder", c, (pos[0], pos[1] + height / 3, pos[2]), (0, rot_y, 90),
                (height / 1.5, length, width / 1.732), radius=r, height=1, segments=3)


def bounds(parts):
    pts = [p for part in parts for p in part.world_points()]
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    return lo, hi


def dumps(value, indent=0, width=110):
    """JSON with two-space indents, where anything that fits on one line stays on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    # A record of plain values stays on one line even when it is a little long.
    nested = any(isinstance(v, dict) or (isinstance(v, list) and any(isinstance(x, (dict, list)) for x in v))
                 for v in (value.values() if isinstance(value, dict) else value))
    if not nested and isinstance(value, dict) and len(flat) + indent <= 1.5 * width:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, indent + 2, width).lstrip() for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, width).lstrip() for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_json(path, data):
    """Writes a JSON file below the repository root."""
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(dumps(data) + "\n")


def write_mesh(name, parts):
    lines = ",\n".join("  " + json.dumps(p.to_json(), ensure_ascii=False) for p in parts)
    full = os.path.join(ROOT, "assets", "meshes", name + ".json")
    with open(full, "w", encoding="utf-8") as f:
        f.write('{"parts": [\n' + lines + "\n]}\n")
