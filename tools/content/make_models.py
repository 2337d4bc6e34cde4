#!/usr/bin/env python3
"""Writes the farm models of the colouring screens to assets/models/*.glb.

Low-poly animals made of boxes, pyramids and spheres with flat colours, in
glTF's own frame (right-handed, y up, the animals face +z). Every model has one
root node, is centred on the origin in x and z with its feet at y = 0 and fits
about 10 units across. Each animal is a node under the root, with one node per
part; a part's node sits at the centre of its shapes. Each model carries one
looping clip ("Idle") that bobs and sways every animal's node, starting from the
pose the nodes rest in: a screen shows the file still, and animated once finished.

Only the standard library is used and the output is the same on every run:
    python3 tools/content/make_models.py [output-dir]
"""

import json
import math
import os
import struct
import sys

WHITE = (1.0, 1.0, 1.0, 1.0)
GREY = (0.5, 0.5, 0.5, 1.0)

# [SECTION] Palette: name -> linear RGBA. No colour equals white or grey, and
# no two names share a colour.
PALETTE = {
    "PigPink": (0.95, 0.62, 0.66, 1.0),
    "Snout": (0.86, 0.42, 0.5, 1.0),
    "Eye": (0.06, 0.05, 0.08, 1.0),
    "Hoof": (0.3, 0.2, 0.14, 1.0),
    "Tail": (0.78, 0.3, 0.42, 1.0),
    "Wool": (0.94, 0.92, 0.84, 1.0),
    "SheepFace": (0.22, 0.19, 0.18, 1.0),
    "CowHide": (0.88, 0.84, 0.76, 1.0),
    "CowSpot": (0.12, 0.1, 0.1, 1.0),
    "Horn": (0.82, 0.74, 0.52, 1.0),
    "ChickYellow": (0.98, 0.84, 0.18, 1.0),
    "Beak": (0.96, 0.52, 0.1, 1.0),
    "DuckFeather": (0.97, 0.96, 0.9, 1.0),
    "DuckBill": (0.98, 0.66, 0.06, 1.0),
    "DuckHead": (0.1, 0.42, 0.22, 1.0),
}


def check_palette():
    seen = {}
    for name, colour in PALETTE.items():
        assert colour != WHITE and colour != GREY, name
        assert colour not in seen, (name, seen.get(colour))
        seen[colour] = name


# [SECTION] Geometry (lists of positions, normals and triangle indices)


class Geometry:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.indices = []

    def add(self, other):
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.indices += [base + i for i in other.indices]
        return self

    def translated(self, offset):
        g = Geometry()
        g.positions = [tuple(p[k] + offset[k] for k in range(3)) for p in self.positions]
        g.normals = list(self.normals)
        g.indices = list(self.indices)
        return g

    def bounds(self):
        lo = [min(p[k] for p in self.positions) for k in range(3)]
        hi = [max(p[k] for p in self.positions) for k in range(3)]
        return lo, hi

    def triangle_count(self):
        return len(self.indices) // 3


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalise(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / length, v[1] / length, v[2] / length)


def flat(triangles):
    """Flat-shaded geometry from triangles given counter-clockwise seen from outside."""
    g = Geometry()
    for a, b, c in triangles:
        n = normalise(cross(sub(b, a), sub(c, a)))
        base = len(g.positions)
        g.positions += [a, b, c]
        g.normals += [n, n, n]
        g.indices += [base, base + 1, base + 2]
    return g


def box(center, size):
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    corner = [
        (cx + sx * hx, cy + sy * hy, cz + sz * hz)
        for sx in (-1, 1)
        for sy in (-1, 1)
        for sz in (-1, 1)
    ]

    def c(sx, sy, sz):
        return corner[((sx + 1) // 2) * 4 + ((sy + 1) // 2) * 2 + (sz + 1) // 2]

    # Each face as a quad counter-clockwise seen from outside.
    faces = [
        (c(1, -1, -1), c(1, 1, -1), c(1, 1, 1), c(1, -1, 1)),  # +x
        (c(-1, -1, 1), c(-1, 1, 1), c(-1, 1, -1), c(-1, -1, -1)),  # -x
        (c(-1, 1, -1), c(-1, 1, 1), c(1, 1, 1), c(1, 1, -1)),  # +y
        (c(-1, -1, 1), c(-1, -1, -1), c(1, -1, -1), c(1, -1, 1)),  # -y
        (c(-1, -1, 1), c(1, -1, 1), c(1, 1, 1), c(-1, 1, 1)),  # +z
        (c(1, -1, -1), c(-1, -1, -1), c(-1, 1, -1), c(1, 1, -1)),  # -z
    ]
    tris = []
    for a, b, cc, d in faces:
        tris += [(a, b, cc), (a, cc, d)]
    return flat(tris)


def pyramid(base_center, size, height, axis="y"):
    """Square pyramid standing on its base; axis "y", "z" or "-z" gives where the tip points."""
    hx, hz = size[0] / 2, size[1] / 2
    local = [(-hx, 0, -hz), (hx, 0, -hz), (hx, 0, hz), (-hx, 0, hz)]
    tip = (0, height, 0)

    def place(p):
        x, y, z = p
        if axis == "z":
            x, y, z = x, -z, y
        elif axis == "-z":
            x, y, z = x, z, -y
        return (base_center[0] + x, base_center[1] + y, base_center[2] + z)

    b = [place(p) for p in local]
    t = place(tip)
    tris = [(b[0], t, b[1]), (b[1], t, b[2]), (b[2], t, b[3]), (b[3], t, b[0])]
    tris += [(b[0], b[1], b[2]), (b[0], b[2], b[3])]
    return flat(tris)


def ellipsoid(center, radii, segments, rings, smooth):
    """UV ellipsoid with triangle fans at the poles (no degenerate triangles)."""
    cx, cy, cz = center
    rx, ry, rz = radii

    def point(ring, seg):
        theta = math.pi * ring / rings
        phi = 2 * math.pi * (seg % segments) / segments
        s = math.sin(theta)
        unit = (s * math.sin(phi), math.cos(theta), s * math.cos(phi))
        pos = (cx + rx * unit[0], cy + ry * unit[1], cz + rz * unit[2])
        normal = normalise((unit[0] / rx, unit[1] / ry, unit[2] / rz))
        return pos, normal

    tris = []  # (ring, seg) triples, counter-clockwise seen from outside
    for ring in range(rings):
        for seg in range(segments):
            a, b = (ring, seg), (ring, seg + 1)
            c, d = (ring + 1, seg + 1), (ring + 1, seg)
            if ring == 0:
                tris.append((a, d, c))
            elif ring == rings - 1:
                tris.append((a, d, b))
            else:
                tris += [(a, d, c), (a, c, b)]
    if not smooth:
        return flat([tuple(point(*k)[0] for k in tri) for tri in tris])
    g = Geometry()
    index = {}

    def vertex(key):
        ring, seg = key
        if ring == 0 or ring == rings:
            seg = 0
        key = (ring, seg % segments)
        if key not in index:
            pos, normal = point(*key)
            index[key] = len(g.positions)
            g.positions.append(pos)
            g.normals.append(normal)
        return index[key]

    for tri in tris:
        g.indices += [vertex(k) for k in tri]
    return g


def merge(*geometries):
    g = Geometry()
    for part in geometries:
        g.add(part)
    return g


# [SECTION] Animals. Each builder returns (animal name, parts), a part being
# (part name, [(geometry, material name), ...]) in the animal's own frame; the
# animal faces +z and stands on y = 0.


def legs(xs, zs, width, height, y0=0.0):
    return [box((x, y0 + height / 2, z), (width, height, width)) for x in xs for z in zs]


def body_shape(center, radii, detail):
    if detail:
        return ellipsoid(center, radii, 56, 28, smooth=True)
    return box(center, (2 * radii[0], 2 * radii[1], 2 * radii[2]))


def head_shape(center, radii, detail):
    if detail:
        return ellipsoid(center, radii, 44, 22, smooth=True)
    return box(center, (2 * radii[0], 2 * radii[1], 2 * radii[2]))


def pig(prefix, detail):
    body = body_shape((0, 1.3, 0), (0.8, 0.65, 1.3), detail)
    belly = box((0, 0.8, 0), (1.2, 0.3, 2.0))
    head = head_shape((0, 1.55, 1.55), (0.6, 0.55, 0.5), detail)
    ears = merge(pyramid((-0.35, 2.05, 1.5), (0.3, 0.2), 0.35), pyramid((0.35, 2.05, 1.5), (0.3, 0.2), 0.35))
    snout = box((0, 1.4, 2.1), (0.55, 0.38, 0.2))
    eyes = merge(box((-0.28, 1.75, 2.04), (0.14, 0.14, 0.06)), box((0.28, 1.75, 2.04), (0.14, 0.14, 0.06)))
    tail = pyramid((0, 1.4, -1.3), (0.22, 0.22), 0.4, axis="-z")
    leg = legs((-0.45, 0.45), (0.75, -0.75), 0.34, 0.75)
    parts = [
        ("Body", [(body, "PigPink"), (belly, "PigPink")]),
        ("Head", [(merge(head, ears), "PigPink"), (snout, "Snout")]),
        ("Eyes", [(eyes, "Eye")]),
        ("FrontLegs", [(merge(leg[0], leg[2]), "Hoof")]),
        ("BackLegs", [(merge(leg[1], leg[3]), "Hoof")]),
        ("O'Brien's tail", [(tail, "Tail")]),
    ]
    return prefix, parts


def pig_herd_member(detail):
    body = body_shape((0, 1.3, 0), (0.8, 0.65, 1.3), detail)
    head = head_shape((0, 1.55, 1.55), (0.6, 0.55, 0.5), detail)
    leg = legs((-0.45, 0.45), (0.75, -0.75), 0.34, 0.75)
    parts = [
        ("PigBody", [(body, "PigPink")]),
        ("PigHead", [(head, "PigPink"), (box((0, 1.4, 2.1), (0.55, 0.38, 0.2)), "Snout")]),
        ("PigEars", [(merge(pyramid((-0.35, 2.05, 1.5), (0.3, 0.2), 0.35),
                            pyramid((0.35, 2.05, 1.5), (0.3, 0.2), 0.35)), "PigPink")]),
        ("PigEyes", [(merge(box((-0.28, 1.75, 2.04), (0.14, 0.14, 0.06)),
                            box((0.28, 1.75, 2.04), (0.14, 0.14, 0.06))), "Eye")]),
        ("PigLegFL", [(leg[0], "Hoof")]),
        ("PigLegFR", [(leg[2], "Hoof")]),
        ("PigLegBL", [(leg[1], "Hoof")]),
        ("PigLegBR", [(leg[3], "Hoof")]),
        ("PigTail", [(pyramid((0, 1.4, -1.3), (0.22, 0.22), 0.4, axis="-z"), "Tail")]),
    ]
    return "Pig", parts


def sheep(detail):
    body = body_shape((0, 1.45, 0), (0.85, 0.75, 1.2), detail)
    cap = box((0, 2.25, 1.35), (0.7, 0.25, 0.5))
    head = head_shape((0, 1.75, 1.45), (0.38, 0.45, 0.42), detail)
    ears = merge(box((-0.5, 1.9, 1.4), (0.35, 0.12, 0.18)), box((0.5, 1.9, 1.4), (0.35, 0.12, 0.18)))
    eyes = merge(box((-0.18, 1.9, 1.86), (0.1, 0.1, 0.05)), box((0.18, 1.9, 1.86), (0.1, 0.1, 0.05)))
    leg = legs((-0.45, 0.45), (0.7, -0.7), 0.26, 0.8)
    parts = [
        ("SheepBody", [(body, "Wool")]),
        ("SheepWoolCap", [(cap, "Wool")]),
        ("SheepHead", [(head, "SheepFace")]),
        ("SheepEars", [(ears, "SheepFace")]),
        ("SheepEyes", [(eyes, "Eye")]),
        ("SheepLegFL", [(leg[0], "SheepFace")]),
        ("SheepLegFR", [(leg[2], "SheepFace")]),
        ("SheepLegBL", [(leg[1], "SheepFace")]),
        ("SheepLegBR", [(leg[3], "SheepFace")]),
        ("SheepTail", [(box((0, 1.6, -1.25), (0.3, 0.3, 0.25)), "Wool")]),
    ]
    return "Sheep", parts


def cow(detail):
    body = body_shape((0, 1.75, 0), (0.9, 0.7, 1.6), detail)
    spots = merge(box((0.62, 1.95, 0.3), (0.4, 0.6, 0.7)), box((-0.6, 1.7, -0.6), (0.42, 0.5, 0.6)),
                  box((0, 2.4, -0.2), (0.7, 0.12, 0.6)))
    head = head_shape((0, 2.15, 1.9), (0.5, 0.5, 0.5), detail)
    muzzle = box((0, 1.9, 2.45), (0.7, 0.4, 0.25))
    horns = merge(pyramid((-0.35, 2.6, 1.8), (0.16, 0.16), 0.35), pyramid((0.35, 2.6, 1.8), (0.16, 0.16), 0.35))
    ears = merge(box((-0.65, 2.3, 1.8), (0.3, 0.12, 0.2)), box((0.65, 2.3, 1.8), (0.3, 0.12, 0.2)))
    eyes = merge(box((-0.22, 2.35, 2.38), (0.12, 0.12, 0.05)), box((0.22, 2.35, 2.38), (0.12, 0.12, 0.05)))
    leg = legs((-0.5, 0.5), (1.0, -1.0), 0.34, 1.05, 0.15)
    hoof = legs((-0.5, 0.5), (1.0, -1.0), 0.38, 0.15)
    parts = [
        ("CowBody", [(body, "CowHide"), (spots, "CowSpot")]),
        ("CowHead", [(head, "CowHide")]),
        ("CowMuzzle", [(muzzle, "Snout")]),
        ("CowHorns", [(horns, "Horn")]),
        ("CowEars", [(ears, "CowHide")]),
        ("CowEyes", [(eyes, "Eye")]),
        ("CowLegFL", [(leg[0], "CowHide"), (hoof[0], "Hoof")]),
        ("CowLegFR", [(leg[2], "CowHide"), (hoof[2], "Hoof")]),
        ("CowLegBL", [(leg[1], "CowHide"), (hoof[1], "Hoof")]),
        ("CowLegBR", [(leg[3], "CowHide"), (hoof[3], "Hoof")]),
        ("CowTail", [(box((0, 1.9, -1.65), (0.12, 0.9, 0.12)), "CowSpot")]),
    ]
    return "Cow", parts


def chick(detail):
    body = body_shape((0, 0.75, 0), (0.5, 0.45, 0.55), detail)
    head = head_shape((0, 1.4, 0.3), (0.32, 0.3, 0.3), detail)
    beak = pyramid((0, 1.35, 0.6), (0.18, 0.14), 0.25, axis="z")
    eyes = merge(box((-0.14, 1.5, 0.58), (0.07, 0.07, 0.04)), box((0.14, 1.5, 0.58), (0.07, 0.07, 0.04)))
    wings = merge(box((-0.55, 0.8, 0), (0.12, 0.4, 0.6)), box((0.55, 0.8, 0), (0.12, 0.4, 0.6)))
    feet = merge(box((-0.18, 0.15, 0.1), (0.14, 0.3, 0.3)), box((0.18, 0.15, 0.1), (0.14, 0.3, 0.3)))
    comb = box((0, 1.75, 0.3), (0.08, 0.14, 0.3))
    parts = [
        ("ChickBody", [(body, "ChickYellow")]),
        ("ChickHead", [(head, "ChickYellow")]),
        ("ChickBeak", [(beak, "Beak")]),
        ("ChickEyes", [(eyes, "Eye")]),
        ("ChickWings", [(wings, "ChickYellow")]),
        ("ChickFeet", [(feet, "Beak")]),
        ("ChickComb", [(comb, "Tail")]),
    ]
    return "Chick", parts


def duck(detail):
    body = body_shape((0, 0.9, 0), (0.6, 0.5, 0.9), detail)
    neck = box((0, 1.45, 0.6), (0.3, 0.6, 0.3))
    head = head_shape((0, 1.9, 0.7), (0.32, 0.3, 0.34), detail)
    bill = box((0, 1.85, 1.12), (0.3, 0.1, 0.3))
    eyes = merge(box((-0.2, 2.0, 0.9), (0.06, 0.08, 0.08)), box((0.2, 2.0, 0.9), (0.06, 0.08, 0.08)))
    feet = merge(box((-0.22, 0.2, 0.2), (0.2, 0.4, 0.35)), box((0.22, 0.2, 0.2), (0.2, 0.4, 0.35)))
    tail = pyramid((0, 1.1, -0.85), (0.3, 0.2), 0.35, axis="-z")
    parts = [
        ("DuckBody", [(body, "DuckFeather"), (tail, "DuckFeather")]),
        ("DuckNeck", [(neck, "DuckFeather")]),
        ("DuckHead", [(head, "DuckHead")]),
        ("DuckBill", [(bill, "DuckBill")]),
        ("DuckEyes", [(eyes, "Eye")]),
        ("DuckFeet", [(feet, "DuckBill")]),
    ]
    return "Duck", parts


# [SECTION] glTF writer


class Writer:
    def __init__(self):
        self.binary = bytearray()
        self.views = []
        self.accessors = []
        self.meshes = []
        self.materials = []
        self.material_index = {}
        self.nodes = []
        self.animations = []

    def material(self, name):
        if name not in self.material_index:
            self.material_index[name] = len(self.materials)
            r, g, b, a = PALETTE[name]
            self.materials.append({
                "name": name,
                "pbrMetallicRoughness": {
                    "baseColorFactor": [r, g, b, a],
                    "metallicFactor": 0.0,
                    "roughnessFactor": 1.0,
                },
            })
        return self.material_index[name]

    def view(self, data, target=None):
        while len(self.binary) % 4:
            self.binary.append(0)
        view = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target is not None:
            view["target"] = target
        self.binary += data
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, data, component_type, kind, count, target=None, lo=None, hi=None):
        accessor = {
            "bufferView": self.view(data, target),
            "componentType": component_type,
            "count": count,
            "type": kind,
        }
        if lo is not None:
            accessor["min"] = lo
            accessor["max"] = hi
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def floats(self, values, kind, target=None, bounds=False):
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
        flat_values = [float(round(c, 5)) + 0.0 for v in values for c in (v if width > 1 else (v,))]
        data = struct.pack("<%df" % len(flat_values), *flat_values)
        lo = hi = None
        if bounds:
            # min/max as the float32 values stored, so validators agree.
            stored = struct.unpack("<%df" % len(flat_values), data)
            lo = [min(stored[i::width]) for i in range(width)]
            hi = [max(stored[i::width]) for i in range(width)]
        return self.accessor(data, 5126, kind, len(values), target, lo, hi)

    def mesh(self, name, primitives):
        prims = []
        for geometry, material in primitives:
            position = self.floats(geometry.positions, "VEC3", 34962, bounds=True)
            normal = self.floats(geometry.normals, "VEC3", 34962)
            if len(geometry.positions) < 65536:
                data = struct.pack("<%dH" % len(geometry.indices), *geometry.indices)
                component = 5123
            else:
                data = struct.pack("<%dI" % len(geometry.indices), *geometry.indices)
                component = 5125
            indices = self.accessor(data, component, "SCALAR", len(geometry.indices), 34963)
            prims.append({
                "attributes": {"POSITION": position, "NORMAL": normal},
                "indices": indices,
                "material": self.material(material),
                "mode": 4,
            })
        self.meshes.append({"name": name, "primitives": prims})
        return len(self.meshes) - 1

    def node(self, name, translation=None, rotation=None, mesh=None, children=None):
        node = {"name": name}
        if translation is not None:
            node["translation"] = [round(c, 5) + 0.0 for c in translation]
        if rotation is not None:
            node["rotation"] = [round(c, 7) + 0.0 for c in rotation]
        if mesh is not None:
            node["mesh"] = mesh
        if children:
            node["children"] = children
        self.nodes.append(node)
        return len(self.nodes) - 1

    def glb(self, root):
        # The generator names the script as the shipped models do (their bytes
        # stay the same).
        document = {
            "asset": {"version": "2.0", "generator": "Painted Herd tools/make_models.py"},
            "scene": 0,
            "scenes": [{"name": "Scene", "nodes": [root]}],
            "nodes": self.nodes,
            "meshes": self.meshes,
            "materials": self.materials,
            "accessors": self.accessors,
            "bufferViews": self.views,
            "buffers": [{"byteLength": len(self.binary)}],
        }
        if self.animations:
            document["animations"] = self.animations
        text = json.dumps(document, separators=(",", ":")).encode("utf-8")
        text += b" " * (-len(text) % 4)
        binary = bytes(self.binary) + b"\0" * (-len(self.binary) % 4)
        total = 12 + 8 + len(text) + 8 + len(binary)
        out = struct.pack("<4sII", b"glTF", 2, total)
        out += struct.pack("<I4s", len(text), b"JSON") + text
        out += struct.pack("<I4s", len(binary), b"BIN\0") + binary
        return out


def yaw_quat(degrees):
    half = math.radians(degrees) / 2
    return (0.0, math.sin(half), 0.0, math.cos(half))


def rotate_y(p, degrees):
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    return (c * p[0] + s * p[2], p[1], -s * p[0] + c * p[2])


# [SECTION] Models


def build(root_name, animals):
    """animals: list of (builder result, position, yaw degrees, scale)."""
    placed = []
    lo = [math.inf] * 3
    hi = [-math.inf] * 3
    for (animal, parts), position, yaw, scale in animals:
        scaled = []
        for part_name, slots in parts:
            geoms = []
            for geometry, material in slots:
                g = Geometry()
                g.positions = [tuple(c * scale for c in p) for p in geometry.positions]
                g.normals = list(geometry.normals)
                g.indices = list(geometry.indices)
                geoms.append((g, material))
                for p in g.positions:
                    w = rotate_y(p, yaw)
                    for k in range(3):
                        v = w[k] + position[k]
                        lo[k] = min(lo[k], v)
                        hi[k] = max(hi[k], v)
            scaled.append((part_name, geoms))
        placed.append((animal, scaled, position, yaw))
    shift = (-(lo[0] + hi[0]) / 2, -lo[1], -(lo[2] + hi[2]) / 2)

    w = Writer()
    animal_nodes = []
    names = set()
    for animal, parts, position, yaw in placed:
        part_nodes = []
        for part_name, slots in parts:
            assert part_name not in names, part_name
            names.add(part_name)
            plo = [min(g.bounds()[0][k] for g, _ in slots) for k in range(3)]
            phi = [max(g.bounds()[1][k] for g, _ in slots) for k in range(3)]
            centre = tuple(round((plo[k] + phi[k]) / 2, 3) for k in range(3))
            local = [(g.translated(tuple(-c for c in centre)), m) for g, m in slots]
            mesh = w.mesh(part_name, local)
            part_nodes.append(w.node(part_name, translation=centre, mesh=mesh))
        assert animal not in names, animal
        names.add(animal)
        at = tuple(position[k] + shift[k] for k in range(3))
        rotation = yaw_quat(yaw) if yaw else None
        animal_nodes.append((w.node(animal, translation=at, rotation=rotation, children=part_nodes), at, yaw))
    root = w.node(root_name, children=[n for n, _, _ in animal_nodes])
    add_idle(w, animal_nodes)
    return w.glb(root), sum(g.triangle_count() for _, parts, _, _ in placed for _, s in parts for g, _ in s)


def add_idle(w, animal_nodes):
    """One looping 2 s clip: each animal bobs 0.25 up and sways 12 degrees either side,
    from and back to its resting pose."""
    times = [0.0, 0.5, 1.0, 1.5, 2.0]
    samplers = []
    channels = []
    t_input = w.floats(times, "SCALAR", bounds=True)
    for node, at, yaw in animal_nodes:
        bob = [(at[0], at[1] + 0.25 * abs(math.sin(math.pi * t)), at[2]) for t in times]
        sway = [yaw_quat(yaw + 12 * math.sin(math.pi * t)) for t in times]
        samplers.append({"input": t_input, "output": w.floats(bob, "VEC3"), "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": "translation"}})
        samplers.append({"input": t_input, "output": w.floats(sway, "VEC4"), "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": "rotation"}})
    w.animations.append({"name": "Idle", "samplers": samplers, "channels": channels})


def models():
    small = [(pig("Pig", False), (0, 0, 0), 0, 2.2)]
    medium = [
        (pig_herd_member(False), (-2.2, 0, 1.6), 20, 1.0),
        (sheep(False), (2.2, 0, 1.8), -15, 1.0),
        (cow(False), (-1.6, 0, -2.4), 10, 0.95),
        (chick(False), (2.4, 0, -2.0), -30, 1.2),
    ]
    large = [
        (pig_herd_member(True), (-2.6, 0, 1.8), 20, 1.0),
        (sheep(True), (2.4, 0, 2.0), -15, 1.0),
        (cow(True), (-1.8, 0, -2.4), 10, 0.95),
        (chick(True), (2.6, 0, -1.6), -30, 1.2),
        (duck(True), (0.6, 0, -0.2), 160, 1.1),
    ]
    return [("small", small), ("medium", medium), ("large", large)]


def main():
    check_palette()
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "models")
    os.makedirs(out_dir, exist_ok=True)
    for name, animals in models():
        data, triangles = build("Herd", animals)
        file_name = name + ".glb"
        with open(os.path.join(out_dir, file_name), "wb") as f:
            f.write(data)
        print("%s: %d triangles, %d bytes" % (file_name, triangles, len(data)))


if __name__ == "__main__":
    main()
