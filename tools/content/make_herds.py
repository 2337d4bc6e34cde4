#!/usr/bin/env python3
"""The herds of the colouring screens "Scene2" ... "Scene48": the species,
the scenes and their palettes. tools/content/blender_herds.py builds them in Blender
and exports assets/models/herds/SceneN.glb (the herd the player colours, with
the looping clip its animated twin plays once the scene is finished: the
screen loads the one file for both) and writes assets/screens/SceneN.json;
tools/content/make_herds.sh runs both.

A species is a function of its parameters (sizes, colours, details) that
returns an animal's parts; a scene is a list of animals with their placement
(SCENES below). Every part is one named node with its own mesh; every
material is a palette colour, named after what it paints, and every slot of
that colour carries that name. The herd is scaled and centred so that the
colouring screen's camera frames it on a 9:16 portrait screen.

Scene1 is the guide's small scene and keeps its model from make_models.py.

Run by itself (standard library only) it checks the palette rules (CIEDE2000
apart, also under simulated colour-vision deficiency; the content check in
tests/content/ holds the same thresholds) and prints each scene's size:
    python3 tools/content/make_herds.py            # every scene
    python3 tools/content/make_herds.py 7 12       # only Scene7 and Scene12
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_models as mm  # noqa: E402  (shared geometry and glTF writer)
import palette_rules as rules  # noqa: E402
from palette_rules import check_palette  # noqa: E402

box, pyramid, merge, Geometry = mm.box, mm.pyramid, mm.merge, mm.Geometry

# [SECTION] Colours: material name -> display colour (sRGB, 0..1). A scene's
# palette is the subset its animals use.
COLOURS = {
    "Eye": "#1a1620", "Hoof": "#5a3c28", "Snout": "#d8707e", "PigPink": "#f2a0aa",
    "Wool": "#e8dcc0", "SheepFace": "#3a302c", "CowHide": "#c8b89a", "CowSpot": "#2c2424",
    "Horn": "#b89a58", "ChickYellow": "#f8d030", "Beak": "#f08020", "DuckHead": "#1a6a38",
    "DuckFeather": "#d8d2c0", "Chestnut": "#8a4a22", "Mane": "#3c2414", "GoatGrey": "#9c9890",
    "Fox": "#e06a1e", "FoxChest": "#f0d8b0", "Deer": "#b07840", "Antler": "#e0c890",
    "Bear": "#6a4428", "Muzzle": "#c8a070", "Owl": "#9a7048", "OwlFace": "#e8c890",
    "Hedgehog": "#5a4a3a", "HedgehogFace": "#d8b088", "Rabbit": "#a8968a", "EarPink": "#f0a0b8",
    "Elephant": "#8890a0", "Tusk": "#f0e8c8", "Giraffe": "#e8b040", "GiraffeSpot": "#8a5020",
    "Zebra": "#f0ece4", "ZebraStripe": "#202024", "Lion": "#d8a050", "LionMane": "#9a5a20",
    "Hippo": "#9a7a8a", "PolarBear": "#f0eadc", "Penguin": "#24283a", "PenguinBelly": "#f4f0e4",
    "Seal": "#7a7c84", "Walrus": "#a06a50", "Fish": "#f08a30", "FishStripe": "#f8f0e8",
    "BlueFish": "#3a7ad8", "Fin": "#f8d020", "Whale": "#3a5a8a", "WhaleBelly": "#c8d0d8",
    "Turtle": "#6a9a40", "Shell": "#6a4a20", "Crab": "#d83a2a", "Octopus": "#a84a9a",
    "Parrot": "#d82a2a", "ParrotWing": "#2a6ad8", "ParrotTail": "#28a848", "Flamingo": "#f08aa0",
    "FlamingoBeak": "#2a2a2a", "Bee": "#f8c020", "BeeStripe": "#282018", "Wing": "#a8d8f0",
    "Ladybird": "#e02828", "Spot": "#181818", "Butterfly": "#f07ac8", "ButterflyWing": "#7a4ad8",
    "Snail": "#c89868", "SnailShell": "#9a5a3a", "Frog": "#58b838", "FrogBelly": "#d8e870",
    "Cat": "#e89848", "CatStripe": "#a85a1a", "Dog": "#c8a078", "DogEar": "#6a4a30",
    "Collar": "#d82a5a", "Mouse": "#a0a0a8", "MouseTail": "#e8a8b0", "Tongue": "#e84a6a",
    "Horse": "#6a3a1c", "Donkey": "#8a8078", "Camel": "#d0a868", "Kangaroo": "#c08050",
    "Koala": "#989aa0", "KoalaNose": "#2a2a30", "Panda": "#f2f0ea", "PandaBlack": "#1e1e22",
    "Reindeer": "#7a5030", "RedNose": "#e82020", "Squirrel": "#c0602a", "Raccoon": "#8a8a90",
    "Mask": "#2a2a2e", "Hen": "#b84a1a", "Comb": "#e02030", "Swan": "#e8e4d8", "Goose": "#b8b0a0",
    "Toucan": "#1c1c20", "ToucanBeak": "#f8a818", "Peacock": "#1a5ab8", "PeacockTail": "#18a088",
    "Dragonfly": "#2ab0c8", "Ant": "#5a2010", "Crocodile": "#4a7a30", "Tooth": "#f0e8d0",
    "Monkey": "#7a5030", "MonkeyFace": "#e8c8a0", "Bat": "#4a3a4a", "Wolf": "#7a7a80",
    "WolfChest": "#c8c4bc", "Moose": "#5a3a22", "Otter": "#7a5030", "Beaver": "#8a5a30",
    "BeaverTail": "#3a3030", "Rhino": "#9a9aa0", "Tiger": "#e87820", "TigerStripe": "#1e1a18",
    "Sloth": "#a09070", "Lamb": "#f0e8d8", "Calf": "#b89070",
}

# [SECTION] Shapes


def ell(center, radii, detail):
    """A smooth ellipsoid with `detail` segments around (at least 6)."""
    seg = max(6, int(detail))
    return mm.ellipsoid(center, radii, seg, max(4, seg // 2), smooth=True)


def on_surface(center, radii, direction, out=0.0):
    """The point of the ellipsoid's surface along `direction`, pushed `out` further."""
    d = mm.normalise(direction)
    t = 1.0 / math.sqrt(sum((d[k] / radii[k]) ** 2 for k in range(3)))
    return tuple(center[k] + d[k] * (t + out) for k in range(3))


def add(a, b):
    return tuple(a[k] + b[k] for k in range(3))


def mirror(p):
    return (-p[0], p[1], p[2])


class Animal:
    """Parts of one animal in its own frame (faces +z, feet on y = 0)."""

    def __init__(self, kind):
        self.kind = kind
        self.parts = []  # (suffix, [(geometry, material)], pivot or None, motion)

    def part(self, suffix, slots, pivot=None, motion=None, phase=0.0):
        # A phase of 0 or 0.5 starts the motion at its middle, so that the
        # clip's first frame is the still model's pose (both share one file).
        assert phase in (0.0, 0.5), phase
        self.parts.append((suffix, slots, pivot, motion, phase))


def eyes(center, radii, yaw, pitch, size, detail):
    """Two eyes on the head ellipsoid, `yaw` degrees either side of straight ahead."""
    out = []
    for side in (-1, 1):
        a, p = math.radians(yaw) * side, math.radians(pitch)
        d = (math.sin(a) * math.cos(p), math.sin(p), math.cos(a) * math.cos(p))
        c = on_surface(center, radii, d, -size * 0.3)
        out.append(ell(c, (size, size, size), max(6, detail // 2)))
    return merge(*out)


# [SECTION] Species


def quadruped(kind, c, detail, body=(0.8, 0.6, 1.2), leg=0.9, leg_r=0.16, neck=0.0,
              head=(0.45, 0.42, 0.5), snout=0.3, ears="pointy", tail="thin", horns=None,
              hooves=True, pattern=None, mane=False, trunk=False, nose=False, chest=False,
              collar=False, tongue=False, mask=False):
    """Four legs, body, head and whatever the parameters add. `c` maps roles to
    material names: body, head, snout, eye, hoof, ear, tail, horn, pattern, mane,
    nose, chest, collar, tongue, mask."""
    a = Animal(kind)
    rx, ry, rz = body
    by = leg + ry * 0.7
    bc = (0, by, 0)
    slots = [(ell(bc, body, detail), c["body"])]
    if pattern == "spots":
        spots = [on_surface(bc, body, d, -0.05) for d in ((1, 0.5, 0.3), (-1, 0.4, -0.4), (0.3, 1, -0.5),
                                                          (-0.4, 1, 0.4), (1, 0.2, -0.8), (-1, 0.1, 0.7))]
        slots.append((merge(*[ell(p, (0.22 * rx, 0.2 * ry, 0.22 * rz), detail // 2) for p in spots]),
                      c["pattern"]))
    elif pattern == "stripes":
        bands = [ell((0, by, z * rz), (rx * 1.02 * math.sqrt(1 - z * z), ry * 1.02 * math.sqrt(1 - z * z),
                                      0.07 * rz), detail) for z in (-0.6, -0.3, 0.0, 0.3, 0.55)]
        slots.append((merge(*bands), c["pattern"]))
    a.part("Body", slots)
    if chest:
        a.part("Chest", [(ell(on_surface(bc, body, (0, -0.2, 1), -0.25 * rz),
                              (rx * 0.6, ry * 0.65, 0.35 * rz), detail), c["chest"])])
    # Head, at the end of the neck.
    neck_top = (0, by + ry * 0.5 + neck, rz * 0.95 + neck * 0.35)
    hc = (0, neck_top[1] + head[1] * 0.3, neck_top[2] + head[2] * 0.4)
    if neck > 0:
        nc = ((0, (by + neck_top[1]) / 2 + ry * 0.2, (rz * 0.8 + neck_top[2]) / 2))
        neck_slots = [(ell(nc, (rx * 0.4, neck * 0.6 + ry * 0.4, rx * 0.4), detail), c["body"])]
        if pattern == "spots":
            neck_slots.append((merge(*[ell(on_surface(nc, (rx * 0.4, neck * 0.6 + ry * 0.4, rx * 0.4), d, -0.04),
                                           (0.12, 0.15, 0.12), detail // 2)
                                       for d in ((1, 0.4, 0.2), (-1, -0.3, 0.2), (0.2, 0.8, 1))]), c["pattern"]))
        if mane:
            neck_slots.append((box((0, nc[1] + 0.1, nc[2] - rx * 0.35), (0.12, neck * 1.2 + ry * 0.6, 0.2)),
                               c["mane"]))
        a.part("Neck", neck_slots)
    head_slots = [(ell(hc, head, detail), c.get("head", c["body"]))]
    sc = on_surface(hc, head, (0, -0.35, 1), -0.1)
    snout_r = (head[0] * 0.6, head[1] * 0.45, max(0.12, snout))
    if trunk:
        trunk_g = merge(*[ell((0, hc[1] - 0.25 - 0.3 * i, sc[2] + 0.12 - 0.02 * i),
                              (0.16 - 0.02 * i, 0.2, 0.16 - 0.02 * i), detail // 2) for i in range(4)])
        a.part("Trunk", [(trunk_g, c["body"])], pivot=(0, hc[1] - 0.1, sc[2]), motion="nod")
        tusks = merge(pyramid((-0.2, hc[1] - 0.35, sc[2] - 0.05), (0.1, 0.1), 0.4, axis="z"),
                      pyramid((0.2, hc[1] - 0.35, sc[2] - 0.05), (0.1, 0.1), 0.4, axis="z"))
        a.part("Tusks", [(tusks, c["horn"])])
    elif snout > 0:
        head_slots.append((ell(sc, snout_r, detail // 2 + 2), c.get("snout", c["body"])))
    if mask:
        head_slots.append((merge(*[ell(on_surface(hc, head, (s * 0.45, 0.25, 1), -0.07), (0.16, 0.11, 0.1),
                                       detail // 2) for s in (-1, 1)]), c["mask"]))
    a.part("Head", head_slots, pivot=(0, hc[1] - head[1] * 0.5, hc[2] - head[2] * 0.5), motion="nod")
    a.part("Eyes", [(eyes(hc, head, 28, 18, 1.25 * (0.07 + 0.05 * head[0]), detail), c["eye"])])
    if nose:
        a.part("Nose", [(ell(on_surface(sc, snout_r, (0, 0.3, 1), -0.02), (0.09, 0.07, 0.06), detail // 2),
                         c["nose"])])
    if tongue:
        a.part("Tongue", [(box(add(on_surface(sc, snout_r, (0, -0.8, 1)), (0, -0.06, -0.02)),
                               (0.12, 0.14, 0.06)), c["tongue"])])
    ear_mat = c.get("ear", c.get("head", c["body"]))
    ear_slots = []
    for s in (-1, 1):
        base = on_surface(hc, head, (s * 0.55, 0.8, -0.2), -0.05)
        if ears == "pointy":
            ear_slots.append(pyramid(base, (0.2, 0.1), 0.32))
        elif ears == "round":
            ear_slots.append(ell(add(base, (0, 0.05, 0)), (0.14, 0.14, 0.06), detail // 2))
        elif ears == "long":
            ear_slots.append(ell(add(base, (s * 0.02, 0.4, 0)), (0.1, 0.42, 0.06), detail // 2))
        elif ears == "floppy":
            side = on_surface(hc, head, (s, 0.1, -0.1), -0.02)
            ear_slots.append(ell(add(side, (s * 0.06, -0.12, 0)), (0.07, 0.3, 0.16), detail // 2))
        elif ears == "big":
            side = on_surface(hc, head, (s, 0.1, -0.4), -0.02)
            ear_slots.append(ell(add(side, (s * 0.1, 0, -0.05)), (0.08, 0.55, 0.5), detail // 2))
    if ear_slots:
        a.part("Ears", [(merge(*ear_slots), ear_mat)])
    if horns:
        hs = []
        for s in (-1, 1):
            base = on_surface(hc, head, (s * 0.35, 1, -0.2), -0.05)
            if horns == "antlers":
                hs.append(box(add(base, (s * 0.05, 0.25, 0)), (0.07, 0.5, 0.07)))
                hs.append(box(add(base, (s * 0.22, 0.45, 0)), (0.35, 0.06, 0.06)))
                hs.append(box(add(base, (s * 0.3, 0.6, 0)), (0.06, 0.3, 0.06)))
            else:
                hs.append(pyramid(base, (0.13, 0.13), 0.35 if horns == "horns" else 0.55))
        a.part("Horns", [(merge(*hs), c["horn"])])
    if mane and neck == 0:
        mc = on_surface(hc, head, (0, 0, -1), -0.3)
        a.part("Mane", [(ell((0, hc[1], mc[2]), (head[0] * 1.5, head[1] * 1.55, head[2] * 0.7), detail),
                         c["mane"])])
    # Legs, each a part, swinging about the hip.
    leg_mat = c.get("leg", c["body"])
    for name, (sx, sz) in (("LegFL", (-1, 1)), ("LegFR", (1, 1)), ("LegBL", (-1, -1)), ("LegBR", (1, -1))):
        x, z = sx * rx * 0.55, sz * rz * 0.6
        top = leg + ry * 0.3
        lc = (x, top / 2, z)
        leg_slots = [(ell(lc, (leg_r, top / 2, leg_r), max(6, detail // 2)), leg_mat)]
        if hooves:
            leg_slots.append((box((x, 0.07, z + 0.02), (leg_r * 2.3, 0.14, leg_r * 2.4)), c["hoof"]))
        phase = 0.0 if (sx * sz) > 0 else 0.5
        a.part(name, leg_slots, pivot=(x, top, z), motion="swing", phase=phase)
    if collar:
        a.part("Collar", [(ell((0, neck_top[1] - 0.05, neck_top[2] - 0.05), (head[0] * 0.8, 0.08, head[2] * 0.65),
                               detail), c["collar"])])
    # Tail.
    tb = on_surface(bc, body, (0, 0.3, -1), -0.05)
    tail_mat = c.get("tail", c["body"])
    if tail == "thin":
        g = box(add(tb, (0, -0.3, -0.08)), (0.09, 0.65, 0.09))
    elif tail == "bushy":
        g = ell(add(tb, (0, 0.1, -0.45)), (0.2, 0.22, 0.5), detail // 2)
    elif tail == "curly":
        g = ell(add(tb, (0, 0.05, -0.08)), (0.12, 0.12, 0.12), detail // 2)
    elif tail == "long":
        g = ell(add(tb, (0, 0.3, -0.5)), (0.1, 0.1, 0.6), detail // 2)
    elif tail == "flat":
        g = ell(add(tb, (0, -0.25, -0.4)), (0.3, 0.06, 0.45), detail // 2)
    elif tail == "tuft":
        g = merge(box(add(tb, (0, -0.3, -0.08)), (0.08, 0.6, 0.08)),
                  ell(add(tb, (0, -0.65, -0.08)), (0.1, 0.14, 0.1), detail // 2))
    else:
        g = None
    if g is not None:
        a.part("Tail", [(g, tail_mat)], pivot=tb, motion="wag")
    return a


def bird(kind, c, detail, body=(0.5, 0.45, 0.6), head=0.3, neck=0.0, leg=0.3, beak=0.25,
         upright=False, crest=False, tail="fan", belly=False, wattle=False, beak_shape="cone"):
    """Body, head, beak, two wings that flap, legs with feet and a tail. Roles:
    body, head, beak, eye, wing, leg, tail, belly, crest."""
    a = Animal(kind)
    rx, ry, rz = body
    if upright:
        ry, rz = rz, ry
    by = leg + ry * 0.85
    bc = (0, by, 0)
    br = (rx, ry, rz)
    a.part("Body", [(ell(bc, br, detail), c["body"])])
    if belly:
        a.part("Belly", [(ell(on_surface(bc, br, (0, -0.15, 1), -0.55 * min(rz, ry)),
                              (rx * 0.72, ry * 0.78, rz * 0.5), detail), c["belly"])])
    top = on_surface(bc, br, (0, 1, 0.55 if not upright else 0.05))
    if neck > 0:
        nc = add(top, (0, neck * 0.5, 0.05))
        a.part("Neck", [(ell(nc, (head * 0.5, neck * 0.6, head * 0.5), detail // 2 + 2), c.get("neck", c["body"]))],
               pivot=top, motion="nod")
    hc = add(top, (0, neck + head * 0.7, 0.1 + (0.15 if neck > 0 else 0)))
    hr = (head, head, head)
    head_slots = [(ell(hc, hr, detail), c.get("head", c["body"]))]
    if crest:
        head_slots.append((pyramid(add(hc, (0, head * 0.8, -0.05)), (0.08, head * 1.2), head * 0.7),
                           c.get("crest", c["beak"])))
    a.part("Head", head_slots, pivot=add(hc, (0, -head, 0)), motion="nod", phase=0.5)
    a.part("Eyes", [(eyes(hc, hr, 40, 20, 1.25 * (0.05 + head * 0.12), detail), c["eye"])])
    bk = on_surface(hc, hr, (0, -0.1, 1), -0.05)
    if beak_shape == "flat":
        bg = box(add(bk, (0, -0.02, beak * 0.45)), (head * 0.7, head * 0.22, beak))
    elif beak_shape == "big":
        bg = ell(add(bk, (0, -0.05, beak * 0.5)), (head * 0.45, head * 0.55, beak * 0.8), detail // 2)
    else:
        bg = pyramid(bk, (head * 0.5, head * 0.4), beak, axis="z")
    beak_slots = [(bg, c["beak"])]
    if wattle:
        beak_slots.append((ell(add(bk, (0, -head * 0.45, 0)), (0.06, 0.12, 0.06), detail // 2), c["crest"]))
    a.part("Beak", beak_slots)
    for side, name in ((-1, "WingL"), (1, "WingR")):
        sh = on_surface(bc, br, (side, 0.3, 0.1), -0.08)
        wc = add(sh, (side * 0.04, -ry * 0.2, -rz * 0.1))
        a.part(name, [(ell(wc, (0.09, ry * 0.6, rz * 0.75), detail // 2 + 2), c["wing"])],
               pivot=sh, motion="flap_l" if side < 0 else "flap_r")
    tb = on_surface(bc, br, (0, 0.1 if not upright else -0.8, -1), -0.05)
    if tail == "fan":
        tg = pyramid(tb, (rx * 0.9, 0.14), rz * 0.7, axis="-z")
    elif tail == "long":
        tg = ell(add(tb, (0, -0.1, -rz * 0.9)), (rx * 0.35, 0.07, rz * 1.0), detail // 2)
    elif tail == "peacock":
        tg = ell(add(tb, (0, ry * 0.9, -0.25)), (rx * 2.2, ry * 1.6, 0.1), detail)
    else:
        tg = pyramid(tb, (rx * 0.5, 0.12), rz * 0.35, axis="-z")
    a.part("Tail", [(tg, c.get("tail", c["body"]))], pivot=tb, motion="wag")
    legs = []
    for s in (-1, 1):
        x = s * rx * 0.4
        bottom_of_body = on_surface(bc, br, (s * 0.4, -1, 0))[1]
        legs.append(box((x, (bottom_of_body + 0.05) / 2, 0.02), (0.07, bottom_of_body + 0.05, 0.07)))
        legs.append(box((x, 0.03, 0.12), (0.22, 0.06, 0.3)))
    a.part("Legs", [(merge(*legs), c["leg"])])
    return a


def fish(kind, c, detail, length=1.2, height=0.55, width=0.35, stripes=0, fin_size=0.5, swim_y=0.9,
         belly=False, spout=False):
    """Body, tail fin that wags, dorsal and side fins, eyes; optional stripes.
    Roles: body, fin, eye, stripe, belly."""
    a = Animal(kind)
    bc = (0, swim_y + height, 0)
    br = (width, height, length)
    slots = [(ell(bc, br, detail), c["body"])]
    if stripes:
        zs = [(-0.5 + i / max(1, stripes - 1) * 0.9) if stripes > 1 else 0.1 for i in range(stripes)]
        slots.append((merge(*[ell((0, bc[1], z * length), (width * 1.04 * math.sqrt(1 - z * z),
                                                           height * 1.04 * math.sqrt(1 - z * z),
                                                           0.09 * length), detail) for z in zs]), c["stripe"]))
    a.part("Body", slots)
    if belly:
        a.part("Belly", [(ell(add(bc, (0, -height * 0.45, 0.1 * length)), (width * 0.9, height * 0.6, length * 0.8),
                              detail), c["belly"])])
    tb = on_surface(bc, br, (0, 0, -1), -0.05)
    tail = merge(pyramid(add(tb, (0, 0.02, 0)), (0.08, height * 1.6 * fin_size * 2), length * 0.55, axis="-z"))
    a.part("TailFin", [(tail, c["fin"])], pivot=tb, motion="wag")
    top = on_surface(bc, br, (0, 1, -0.1), -0.05)
    a.part("DorsalFin", [(pyramid(top, (0.07, length * 0.6 * fin_size * 2), height * 0.7 * fin_size * 2),
                          c["fin"])])
    for side, name in ((-1, "FinL"), (1, "FinR")):
        p = on_surface(bc, br, (side, -0.3, 0.35), -0.02)
        a.part(name, [(ell(add(p, (side * 0.08, 0, -0.1)), (0.05, height * 0.3, length * 0.22), detail // 2),
                       c["fin"])], pivot=p, motion="flap_l" if side < 0 else "flap_r")
    hr = (width * 0.95, height * 0.9, length * 0.9)
    a.part("Eyes", [(eyes(bc, hr, 58, 15, 0.06 + width * 0.12, detail), c["eye"])])
    if spout:
        sp = on_surface(bc, br, (0, 1, 0.3))
        a.part("Spout", [(ell(add(sp, (0, 0.35, 0)), (0.12, 0.35, 0.12), detail // 2), c["fin"])])
    return a


def insect(kind, c, detail, wings="clear", spots=0, stripes=0, size=1.0, dome=False, antennae=True):
    """Head, thorax, abdomen (or a dome shell), six legs, wings, antennae.
    Roles: body, head, eye, wing, leg, pattern."""
    a = Animal(kind)
    s = size
    leg_h = 0.35 * s
    y = leg_h + 0.3 * s
    if dome:
        br = (0.55 * s, 0.38 * s, 0.7 * s)
        bc = (0, y, 0)
        slots = [(ell(bc, br, detail), c["body"])]
        if spots:
            pts = [(-0.6, 0.7, 0.3), (0.6, 0.7, 0.3), (-0.5, 0.8, -0.4), (0.5, 0.8, -0.4), (0, 1, -0.1),
                   (-0.8, 0.4, -0.1), (0.8, 0.4, -0.1)][:spots]
            slots.append((merge(*[ell(on_surface(bc, br, d, -0.04 * s), (0.12 * s, 0.07 * s, 0.12 * s), detail // 2)
                                  for d in pts]), c["pattern"]))
        a.part("Shell", slots)
        hc = on_surface(bc, br, (0, -0.2, 1), 0.08 * s)
    else:
        tc = (0, y, 0.1 * s)
        a.part("Thorax", [(ell(tc, (0.25 * s, 0.22 * s, 0.28 * s), detail), c.get("thorax", c["body"]))])
        ac = (0, y + 0.02 * s, -0.5 * s) if wings != "long" else (0, y + 0.02 * s, -0.85 * s)
        ar = (0.3 * s, 0.27 * s, 0.45 * s) if wings != "long" else (0.13 * s, 0.13 * s, 0.85 * s)
        slots = [(ell(ac, ar, detail), c["body"])]
        if stripes:
            slots.append((merge(*[ell((0, ac[1], ac[2] + z * ar[2]), (ar[0] * 1.04 * math.sqrt(1 - z * z),
                                                                      ar[1] * 1.04 * math.sqrt(1 - z * z),
                                                                      0.1 * s), detail) for z in (-0.45, 0.0, 0.45)][:stripes]),
                          c["pattern"]))
        a.part("Abdomen", slots, pivot=(0, y, -0.1 * s), motion="nod", phase=0.5)
        hc = (0, y + 0.05 * s, 0.48 * s)
    hr = (0.2 * s, 0.19 * s, 0.18 * s)
    a.part("Head", [(ell(hc, hr, detail), c.get("head", c["body"]))])
    a.part("Eyes", [(eyes(hc, hr, 45, 15, 0.09 * s, detail), c["eye"])])
    if antennae:
        ant = [box(add(on_surface(hc, hr, (sd * 0.4, 1, 0.3)), (sd * 0.06 * s, 0.18 * s, 0.05 * s)),
                   (0.03 * s, 0.36 * s, 0.03 * s)) for sd in (-1, 1)]
        a.part("Antennae", [(merge(*ant), c["leg"])])
    legs = []
    for sd in (-1, 1):
        for z in (0.25, 0.0, -0.25):
            legs.append(box((sd * 0.32 * s, leg_h / 2 + 0.05 * s, z * s), (0.35 * s, 0.05 * s, 0.05 * s)))
            legs.append(box((sd * 0.48 * s, leg_h / 2, z * s), (0.05 * s, leg_h + 0.1 * s, 0.05 * s)))
    a.part("Legs", [(merge(*legs), c["leg"])])
    if wings:
        for sd, name in ((-1, "WingL"), (1, "WingR")):
            if wings == "butterfly":
                # Raised over the back as a resting butterfly holds them: they
                # read as wings from the side and stay over its own body.
                wg = merge(ell((sd * 0.1 * s, y + 0.75 * s, 0.15 * s), (0.04 * s, 0.5 * s, 0.4 * s), detail),
                           ell((sd * 0.1 * s, y + 0.5 * s, -0.4 * s), (0.04 * s, 0.34 * s, 0.3 * s), detail))
                piv = (sd * 0.06 * s, y + 0.25 * s, 0)
            elif wings == "long":
                wg = merge(ell((sd * 0.5 * s, y + 0.3 * s, 0.22 * s), (0.48 * s, 0.03 * s, 0.12 * s), detail // 2 + 2),
                           ell((sd * 0.45 * s, y + 0.3 * s, -0.08 * s), (0.42 * s, 0.03 * s, 0.11 * s), detail // 2 + 2))
                piv = (sd * 0.1 * s, y + 0.3 * s, 0.1 * s)
            else:
                wg = ell((sd * 0.35 * s, y + 0.38 * s, -0.25 * s), (0.35 * s, 0.04 * s, 0.22 * s), detail // 2 + 2)
                piv = (sd * 0.1 * s, y + 0.3 * s, 0)
            a.part(name, [(wg, c["wing"])], pivot=piv, motion="flap_l" if sd < 0 else "flap_r")
    return a


def snail(kind, c, detail, size=1.0):
    """Foot, head with eye stalks, spiral shell. Roles: body, shell, eye, pattern."""
    a = Animal(kind)
    s = size
    a.part("Foot", [(ell((0, 0.18 * s, 0), (0.28 * s, 0.18 * s, 0.9 * s), detail), c["body"])],
           pivot=(0, 0, 0), motion="nod")
    hc = (0, 0.42 * s, 0.75 * s)
    a.part("Head", [(ell(hc, (0.2 * s, 0.22 * s, 0.2 * s), detail), c["body"]),
                    (merge(*[box((sd * 0.1 * s, 0.72 * s, 0.78 * s), (0.05 * s, 0.4 * s, 0.05 * s)) for sd in (-1, 1)]),
                     c["body"])], pivot=(0, 0.3 * s, 0.6 * s), motion="nod", phase=0.5)
    a.part("Eyes", [(merge(*[ell((sd * 0.1 * s, 0.95 * s, 0.78 * s), (0.07 * s,) * 3, detail // 2)
                             for sd in (-1, 1)]), c["eye"])])
    rings = []
    for i in range(4):
        r = 0.55 * s * (0.78 ** i)
        rings.append(ell((0, 0.5 * s + r + i * 0.05 * s, -0.15 * s - i * 0.12 * s), (0.3 * s * (0.9 ** i), r, r), detail))
    a.part("Shell", [(merge(*rings[0::2]), c["shell"]), (merge(*rings[1::2]), c["pattern"])])
    return a


def turtle(kind, c, detail, size=1.0, crab=False):
    """A shell or crab body, four legs (paddles), head; a crab gets claws and eye stalks.
    Roles: body, shell, eye, pattern, claw."""
    a = Animal(kind)
    s = size
    bc = (0, 0.45 * s, 0)
    br = (0.75 * s, 0.38 * s, 0.9 * s) if not crab else (0.7 * s, 0.3 * s, 0.5 * s)
    slots = [(ell(bc, br, detail), c["shell"])]
    if not crab:
        plates = [on_surface(bc, br, d, -0.05 * s) for d in ((0, 1, 0), (0.6, 0.8, 0.4), (-0.6, 0.8, 0.4),
                                                               (0.6, 0.8, -0.4), (-0.6, 0.8, -0.4))]
        slots.append((merge(*[ell(p, (0.2 * s, 0.08 * s, 0.22 * s), detail // 2) for p in plates]), c["pattern"]))
    a.part("Shell" if not crab else "Body", slots)
    limbs = []
    for sd, name in ((-1, "L"), (1, "R")):
        for sz, front in ((1, "Front"), (-1, "Back")):
            p = on_surface(bc, br, (sd, -0.4, sz * 0.6), -0.1 * s)
            if crab:
                g = merge(*[box(add(p, (sd * 0.3 * s, -0.12 * s, sz * 0.12 * s * k)), (0.6 * s, 0.07 * s, 0.07 * s))
                            for k in (0, 1)])
            else:
                g = ell(add(p, (sd * 0.18 * s, -0.15 * s, sz * 0.1 * s)), (0.25 * s, 0.1 * s, 0.18 * s), detail // 2)
            a.part("Leg" + front + name, [(g, c["body"])], pivot=p, motion="swing", phase=0.5 if sd * sz > 0 else 0.0)
    if crab:
        for sd, name in ((-1, "ClawL"), (1, "ClawR")):
            p = on_surface(bc, br, (sd * 0.7, 0, 1), -0.05 * s)
            g = merge(box(add(p, (sd * 0.15 * s, 0, 0.2 * s)), (0.1 * s, 0.1 * s, 0.4 * s)),
                      ell(add(p, (sd * 0.25 * s, 0.05 * s, 0.5 * s)), (0.18 * s, 0.14 * s, 0.22 * s), detail // 2))
            a.part(name, [(g, c["claw"])], pivot=p, motion="flap_l" if sd < 0 else "flap_r")
        stalks = merge(*[box((sd * 0.2 * s, bc[1] + br[1] + 0.12 * s, 0.35 * s), (0.05 * s, 0.3 * s, 0.05 * s))
                         for sd in (-1, 1)])
        a.part("EyeStalks", [(stalks, c["body"])])
        a.part("Eyes", [(merge(*[ell((sd * 0.2 * s, bc[1] + br[1] + 0.3 * s, 0.35 * s), (0.08 * s,) * 3, detail // 2)
                                 for sd in (-1, 1)]), c["eye"])])
    else:
        hc = on_surface(bc, br, (0, -0.2, 1), 0.12 * s)
        hr = (0.22 * s, 0.2 * s, 0.26 * s)
        a.part("Head", [(ell(hc, hr, detail), c["body"])], pivot=add(hc, (0, 0, -0.2 * s)), motion="nod")
        a.part("Eyes", [(eyes(hc, hr, 50, 20, 0.06 * s, detail), c["eye"])])
        a.part("Tail", [(pyramid(on_surface(bc, br, (0, -0.3, -1), -0.05), (0.12 * s, 0.08 * s), 0.25 * s,
                                 axis="-z"), c["body"])], pivot=on_surface(bc, br, (0, -0.3, -1)), motion="wag")
    return a


def frog(kind, c, detail, size=1.0):
    """Squat body, wide head with bulging eyes, folded back legs. Roles: body, belly, eye, pattern."""
    a = Animal(kind)
    s = size
    bc = (0, 0.5 * s, -0.1 * s)
    br = (0.55 * s, 0.4 * s, 0.65 * s)
    a.part("Body", [(ell(bc, br, detail), c["body"]),
                    (merge(*[ell(on_surface(bc, br, d, -0.04 * s), (0.12 * s, 0.06 * s, 0.12 * s), detail // 2)
                             for d in ((0.4, 1, -0.3), (-0.5, 1, 0.1), (0.1, 1, 0.5))]), c["pattern"])])
    a.part("Belly", [(ell(on_surface(bc, br, (0, -0.3, 1), -0.2 * s), (0.4 * s, 0.3 * s, 0.25 * s), detail),
                      c["belly"])])
    hc = (0, 0.72 * s, 0.5 * s)
    hr = (0.5 * s, 0.3 * s, 0.4 * s)
    a.part("Head", [(ell(hc, hr, detail), c["body"])], pivot=(0, 0.6 * s, 0.2 * s), motion="nod")
    a.part("EyeBumps", [(merge(*[ell((sd * 0.28 * s, 0.98 * s, 0.55 * s), (0.15 * s,) * 3, detail // 2)
                                 for sd in (-1, 1)]), c["body"])])
    a.part("Eyes", [(merge(*[ell((sd * 0.3 * s, 1.02 * s, 0.66 * s), (0.08 * s,) * 3, detail // 2)
                             for sd in (-1, 1)]), c["eye"])])
    for sd, name in ((-1, "L"), (1, "R")):
        a.part("BackLeg" + name, [(ell((sd * 0.6 * s, 0.28 * s, -0.35 * s), (0.18 * s, 0.22 * s, 0.45 * s), detail // 2),
                                   c["body"]),
                                  (box((sd * 0.62 * s, 0.04 * s, 0.05 * s), (0.3 * s, 0.08 * s, 0.4 * s)), c["belly"])],
               pivot=(sd * 0.5 * s, 0.4 * s, -0.3 * s), motion="swing")
        a.part("FrontLeg" + name, [(box((sd * 0.35 * s, 0.18 * s, 0.45 * s), (0.12 * s, 0.36 * s, 0.12 * s)), c["body"])])
    return a


SPECIES = {}


def species(name):
    def register(f):
        SPECIES[name] = f
        return f
    return register


# Each entry: species name -> function(detail, size) -> Animal. The parameters
# and colours that make the species are written here, once.
def q(kind, size_scale=1.0, **kw):
    return lambda detail, size=1.0: (quadruped(kind, kw.pop("c") if False else kw["c"], detail,
                                               **{k: v for k, v in kw.items() if k != "c"}), size * size_scale)


SPECIES.update({
    "Cow": q("Cow", c=dict(body="CowHide", snout="Snout", eye="Eye", hoof="Hoof", horn="Horn", pattern="CowSpot",
                          tail="CowSpot"), body=(0.85, 0.65, 1.4), leg=1.0, leg_r=0.17, head=(0.45, 0.45, 0.5),
             horns="horns", pattern="spots", tail="tuft", ears="floppy"),
    "Calf": q("Calf", 0.65, c=dict(body="Calf", snout="Snout", eye="Eye", hoof="Hoof"), body=(0.7, 0.55, 1.0),
              leg=1.0, head=(0.45, 0.42, 0.45), ears="floppy", tail="thin"),
    "Pig": q("Pig", c=dict(body="PigPink", snout="Snout", eye="Eye", hoof="Hoof", ear="PigPink"),
             body=(0.8, 0.65, 1.2), leg=0.55, leg_r=0.18, head=(0.52, 0.48, 0.45), snout=0.18, tail="curly"),
    "Sheep": q("Sheep", c=dict(body="Wool", head="SheepFace", snout="SheepFace", eye="Eye", hoof="Hoof",
                              leg="SheepFace", ear="SheepFace", tail="Wool"), body=(0.85, 0.75, 1.1), leg=0.7,
               head=(0.35, 0.42, 0.42), snout=0.15, ears="floppy", tail="curly"),
    "Lamb": q("Lamb", 0.7, c=dict(body="Lamb", head="SheepFace", snout="SheepFace", eye="Eye", hoof="Hoof",
                                 leg="SheepFace", ear="SheepFace"), body=(0.75, 0.65, 0.95), leg=0.7,
              head=(0.35, 0.4, 0.4), snout=0.15, ears="floppy", tail="curly"),
    "Goat": q("Goat", c=dict(body="GoatGrey", snout="GoatGrey", eye="Eye", hoof="Hoof", horn="Horn"),
              body=(0.6, 0.5, 1.0), leg=0.9, neck=0.3, head=(0.32, 0.35, 0.45), horns="long", tail="thin"),
    "Horse": q("Horse", c=dict(body="Horse", snout="Horse", eye="Eye", hoof="Hoof", mane="Mane", tail="Mane"),
               body=(0.7, 0.65, 1.4), leg=1.4, leg_r=0.16, neck=0.8, head=(0.32, 0.35, 0.6), snout=0.22,
               mane=True, tail="bushy"),
    "Donkey": q("Donkey", 0.85, c=dict(body="Donkey", snout="Muzzle", eye="Eye", hoof="Hoof", mane="Mane",
                                       tail="Mane"),
                body=(0.65, 0.6, 1.2), leg=1.1, neck=0.5, head=(0.32, 0.35, 0.55), snout=0.22, ears="long",
                mane=True, tail="tuft"),
    "Dog": q("Dog", c=dict(body="Dog", snout="Dog", eye="Eye", ear="DogEar", nose="Eye", collar="Collar",
                          tongue="Tongue"), body=(0.5, 0.45, 0.85), leg=0.6, leg_r=0.13, head=(0.38, 0.36, 0.4),
             snout=0.22, ears="floppy", tail="thin", hooves=False, nose=True, collar=True, tongue=True),
    "Cat": q("Cat", c=dict(body="Cat", snout="Cat", eye="Eye", nose="EarPink", pattern="CatStripe",
                          tail="CatStripe"), body=(0.4, 0.38, 0.8), leg=0.55, leg_r=0.1, head=(0.36, 0.33, 0.32),
             snout=0.12, ears="pointy", tail="long", hooves=False, nose=True, pattern="stripes"),
    "Fox": q("Fox", c=dict(body="Fox", snout="FoxChest", eye="Eye", nose="Eye", chest="FoxChest", tail="Fox",
                          leg="Mask", hoof="Mask"), body=(0.45, 0.42, 0.9), leg=0.55, leg_r=0.1,
             head=(0.35, 0.32, 0.35), snout=0.25, ears="pointy", tail="bushy", hooves=False, nose=True, chest=True),
    "Wolf": q("Wolf", c=dict(body="Wolf", snout="WolfChest", eye="Eye", nose="Eye", chest="WolfChest", tail="Wolf"),
              body=(0.5, 0.5, 1.0), leg=0.75, leg_r=0.12, head=(0.38, 0.35, 0.4), snout=0.28, ears="pointy",
              tail="bushy", hooves=False, nose=True, chest=True),
    "Deer": q("Deer", c=dict(body="Deer", snout="Deer", eye="Eye", hoof="Hoof", horn="Antler", nose="Eye"),
              body=(0.55, 0.5, 1.05), leg=1.1, leg_r=0.1, neck=0.5, head=(0.3, 0.3, 0.42), snout=0.18,
              horns="antlers", tail="curly", nose=True),
    "Reindeer": q("Reindeer", c=dict(body="Reindeer", snout="Reindeer", eye="Eye", hoof="Hoof", horn="Antler",
                                     nose="RedNose", chest="WolfChest"),
                  body=(0.6, 0.55, 1.1), leg=1.0, leg_r=0.12, neck=0.4, head=(0.32, 0.32, 0.42), snout=0.2,
                  horns="antlers", tail="curly", nose=True, chest=True),
    "Moose": q("Moose", 1.2, c=dict(body="Moose", snout="Moose", eye="Eye", hoof="Hoof", horn="Antler"),
               body=(0.75, 0.7, 1.3), leg=1.4, leg_r=0.15, neck=0.3, head=(0.38, 0.4, 0.6), snout=0.3,
               horns="antlers", tail="curly"),
    "Bear": q("Bear", 1.1, c=dict(body="Bear", snout="Muzzle", eye="Eye", nose="Eye"), body=(0.85, 0.8, 1.1),
              leg=0.6, leg_r=0.26, head=(0.5, 0.48, 0.45), snout=0.2, ears="round", tail="curly", hooves=False,
              nose=True),
    "PolarBear": q("PolarBear", 1.1, c=dict(body="PolarBear", snout="PolarBear", eye="Eye", nose="Eye",
                                            hoof="Eye"), body=(0.8, 0.75, 1.25), leg=0.65, leg_r=0.26,
                   head=(0.45, 0.42, 0.5), snout=0.25, ears="round", tail="curly", nose=True),
    "Panda": q("Panda", c=dict(body="Panda", snout="Panda", eye="Eye", nose="PandaBlack", ear="PandaBlack",
                              leg="PandaBlack", mask="PandaBlack"), body=(0.8, 0.75, 1.0), leg=0.55, leg_r=0.27,
               head=(0.55, 0.5, 0.48), snout=0.15, ears="round", tail="curly", hooves=False, nose=True, mask=True),
    "Koala": q("Koala", 0.8, c=dict(body="Koala", snout="Koala", eye="Eye", nose="KoalaNose", ear="WolfChest"),
               body=(0.6, 0.6, 0.7), leg=0.5, leg_r=0.17, head=(0.5, 0.45, 0.42), snout=0.05, ears="round",
               tail=None, hooves=False, nose=True),
    "Raccoon": q("Raccoon", 0.8, c=dict(body="Raccoon", snout="WolfChest", eye="Eye", nose="Eye", mask="Mask",
                                        tail="Mask"), body=(0.5, 0.45, 0.8), leg=0.45, leg_r=0.12,
                 head=(0.38, 0.34, 0.35), snout=0.18, ears="pointy", tail="bushy", hooves=False, nose=True,
                 mask=True),
    "Rabbit": q("Rabbit", 0.8, c=dict(body="Rabbit", snout="Rabbit", eye="Eye", ear="Rabbit", nose="EarPink",
                                      tail="WolfChest"), body=(0.5, 0.5, 0.65), leg=0.3, leg_r=0.14,
                head=(0.38, 0.36, 0.36), snout=0.1, ears="long", tail="curly", hooves=False, nose=True),
    "Mouse": q("Mouse", 0.55, c=dict(body="Mouse", snout="Mouse", eye="Eye", ear="MouseTail", nose="MouseTail",
                                     tail="MouseTail"), body=(0.45, 0.4, 0.7), leg=0.25, leg_r=0.09,
               head=(0.32, 0.3, 0.38), snout=0.18, ears="round", tail="long", hooves=False, nose=True),
    "Squirrel": q("Squirrel", 0.7, c=dict(body="Squirrel", snout="FoxChest", eye="Eye", chest="FoxChest",
                                          nose="Eye"), body=(0.4, 0.45, 0.6), leg=0.35, leg_r=0.1,
                  head=(0.33, 0.32, 0.33), snout=0.12, ears="pointy", tail="bushy", hooves=False, chest=True,
                  nose=True),
    "Hedgehog": q("Hedgehog", 0.6, c=dict(body="Hedgehog", head="HedgehogFace", snout="HedgehogFace", eye="Eye",
                                          nose="Eye", ear="HedgehogFace", leg="HedgehogFace"),
                  body=(0.7, 0.55, 0.8), leg=0.25, leg_r=0.1, head=(0.32, 0.3, 0.4), snout=0.22, ears="round",
                  tail=None, hooves=False, nose=True),
    "Elephant": q("Elephant", 1.4, c=dict(body="Elephant", eye="Eye", hoof="Tusk", horn="Tusk", ear="Elephant"),
                  body=(0.95, 0.9, 1.35), leg=1.0, leg_r=0.3, head=(0.6, 0.6, 0.55), snout=0.0, ears="big",
                  trunk=True, tail="tuft"),
    "Giraffe": q("Giraffe", 1.2, c=dict(body="Giraffe", snout="Giraffe", eye="Eye", hoof="Hoof", horn="Mane",
                                        pattern="GiraffeSpot", mane="GiraffeSpot", tail="GiraffeSpot"),
                 body=(0.6, 0.55, 1.0), leg=1.7, leg_r=0.11, neck=2.0, head=(0.28, 0.3, 0.45), snout=0.18,
                 horns="horns", pattern="spots", mane=True, tail="tuft"),
    "Zebra": q("Zebra", c=dict(body="Zebra", snout="ZebraStripe", eye="Eye", hoof="ZebraStripe",
                              pattern="ZebraStripe", mane="ZebraStripe", tail="ZebraStripe"),
               body=(0.65, 0.6, 1.25), leg=1.2, leg_r=0.14, neck=0.7, head=(0.3, 0.33, 0.55), snout=0.2,
               pattern="stripes", mane=True, tail="tuft"),
    "Lion": q("Lion", 1.1, c=dict(body="Lion", snout="LionMane", eye="Eye", mane="LionMane", tail="Lion",
                                  nose="Eye"), body=(0.65, 0.6, 1.2), leg=0.8, leg_r=0.16,
              head=(0.42, 0.42, 0.42), snout=0.2, ears=None, tail="tuft", hooves=False, mane=True, nose=True),
    "Tiger": q("Tiger", 1.1, c=dict(body="Tiger", snout="WolfChest", eye="Eye", pattern="TigerStripe",
                                    tail="TigerStripe", nose="Eye"), body=(0.6, 0.55, 1.3), leg=0.75, leg_r=0.16,
               head=(0.42, 0.4, 0.4), snout=0.18, ears="round", tail="long", hooves=False, pattern="stripes",
               nose=True),
    "Hippo": q("Hippo", 1.3, c=dict(body="Hippo", snout="Hippo", eye="Eye", hoof="Tooth", nose="Eye",
                                    tongue="EarPink"), body=(0.95, 0.75, 1.4), leg=0.5, leg_r=0.28,
               head=(0.6, 0.5, 0.65), snout=0.4, ears="round", tail="thin", nose=True, tongue=True),
    "Rhino": q("Rhino", 1.3, c=dict(body="Rhino", snout="Rhino", eye="Eye", hoof="Hoof", horn="Tusk"),
               body=(0.9, 0.75, 1.45), leg=0.65, leg_r=0.27, head=(0.5, 0.45, 0.7), snout=0.35, ears="pointy",
               horns="horns", tail="thin"),
    "Camel": q("Camel", 1.3, c=dict(body="Camel", snout="Camel", eye="Eye", hoof="Hoof", pattern="Hoof"),
               body=(0.65, 0.55, 1.2), leg=1.5, leg_r=0.13, neck=0.9, head=(0.3, 0.3, 0.5), snout=0.2,
               ears="round", tail="tuft"),
    "Kangaroo": q("Kangaroo", c=dict(body="Kangaroo", snout="Kangaroo", eye="Eye", nose="Eye", chest="Muzzle"),
                  body=(0.5, 0.7, 0.7), leg=0.6, leg_r=0.16, neck=0.3, head=(0.3, 0.3, 0.42), snout=0.18,
                  ears="long", tail="long", hooves=False, nose=True, chest=True),
    "Monkey": q("Monkey", 0.8, c=dict(body="Monkey", head="Monkey", snout="MonkeyFace", eye="Eye",
                                      ear="MonkeyFace", chest="MonkeyFace"), body=(0.45, 0.55, 0.55), leg=0.6,
                leg_r=0.11, head=(0.4, 0.38, 0.36), snout=0.16, ears="round", tail="long", hooves=False, chest=True),
    "Otter": q("Otter", 0.7, c=dict(body="Otter", snout="MonkeyFace", eye="Eye", nose="Eye", chest="MonkeyFace"),
               body=(0.4, 0.38, 1.0), leg=0.3, leg_r=0.1, head=(0.32, 0.3, 0.35), snout=0.16, ears="round",
               tail="long", hooves=False, nose=True, chest=True),
    "Beaver": q("Beaver", 0.75, c=dict(body="Beaver", snout="Beaver", eye="Eye", nose="Eye", tail="BeaverTail",
                                       tongue="Tooth"), body=(0.55, 0.5, 0.85), leg=0.3, leg_r=0.12,
                head=(0.38, 0.35, 0.4), snout=0.2, ears="round", tail="flat", hooves=False, nose=True, tongue=True),
    "Crocodile": q("Crocodile", 1.2, c=dict(body="Crocodile", snout="Crocodile", eye="Eye", tongue="Tooth",
                                            pattern="Turtle", tail="Crocodile"),
                   body=(0.6, 0.35, 1.5), leg=0.3, leg_r=0.13, head=(0.4, 0.28, 0.5), snout=0.55, ears=None,
                   tail="long", hooves=False, tongue=True, pattern="spots"),
    "Sloth": q("Sloth", 0.8, c=dict(body="Sloth", snout="MonkeyFace", eye="Eye", mask="Mask", nose="Eye"),
               body=(0.55, 0.55, 0.7), leg=0.55, leg_r=0.13, head=(0.38, 0.36, 0.34), snout=0.12, ears=None,
               tail=None, hooves=False, mask=True, nose=True),
})


def b(kind, size_scale=1.0, c=None, **kw):
    return lambda detail, size=1.0: (bird(kind, c, detail, **kw), size * size_scale)


def f(kind, size_scale=1.0, c=None, maker=fish, **kw):
    return lambda detail, size=1.0: (maker(kind, c, detail, **kw), size * size_scale)


SPECIES.update({
    "Chick": b("Chick", 0.7, c=dict(body="ChickYellow", beak="Beak", eye="Eye", wing="ChickYellow", leg="Beak")),
    "Hen": b("Hen", 1.0, c=dict(body="Hen", beak="Beak", eye="Eye", wing="Hen", leg="Beak", crest="Comb",
                                tail="Mane"), crest=True, wattle=True, tail="fan", leg=0.45),
    "Duck": b("Duck", 1.0, c=dict(body="DuckFeather", head="DuckHead", neck="DuckFeather", beak="Fin", eye="Eye",
                                  wing="Goose", leg="Fin"), neck=0.2, beak_shape="flat", tail="short"),
    "Goose": b("Goose", 1.2, c=dict(body="Goose", beak="Beak", eye="Eye", wing="GoatGrey", leg="Beak"), neck=0.55,
               beak_shape="cone", tail="short", leg=0.45),
    "Swan": b("Swan", 1.3, c=dict(body="Swan", beak="Beak", eye="Eye", wing="Swan", leg="SheepFace"), neck=0.8,
              head=0.22, tail="short", leg=0.15),
    "Owl": b("Owl", 1.0, c=dict(body="Owl", head="Owl", beak="Horn", eye="Eye", wing="Hoof", leg="Beak",
                                belly="OwlFace"), body=(0.5, 0.55, 0.5), head=0.42, upright=True, belly=True,
             tail="short", leg=0.2),
    "Penguin": b("Penguin", 1.1, c=dict(body="Penguin", beak="Beak", eye="Eye", wing="Penguin", leg="Beak",
                                        belly="PenguinBelly"), body=(0.45, 0.42, 0.75), head=0.3, upright=True,
                 belly=True, tail="short", leg=0.12),
    "Parrot": b("Parrot", 0.9, c=dict(body="Parrot", beak="ChickYellow", eye="Eye", wing="ParrotWing",
                                      leg="SheepFace", tail="ParrotTail"), body=(0.38, 0.4, 0.55), head=0.3,
                upright=True, beak_shape="big", tail="long", leg=0.25),
    "Toucan": b("Toucan", 0.9, c=dict(body="Toucan", beak="ToucanBeak", eye="Eye", wing="Toucan", leg="ParrotWing",
                                      belly="ChickYellow"), body=(0.38, 0.4, 0.6), head=0.3, upright=True,
                belly=True, beak_shape="big", beak=0.6, tail="long", leg=0.25),
    "Flamingo": b("Flamingo", 1.1, c=dict(body="Flamingo", beak="FlamingoBeak", eye="Eye", wing="Snout",
                                          leg="Snout"), body=(0.42, 0.38, 0.65), head=0.22, neck=1.0, leg=1.3),
    "Peacock": b("Peacock", 1.1, c=dict(body="Peacock", beak="Horn", eye="Eye", wing="Peacock", leg="Horn",
                                        tail="PeacockTail", crest="PeacockTail"), neck=0.4, head=0.22,
                 tail="peacock", crest=True, leg=0.5),
    "Bat": b("Bat", 0.8, c=dict(body="Bat", beak="EarPink", eye="Eye", wing="Bat", leg="Bat"),
             body=(0.35, 0.4, 0.4), head=0.28, upright=True, beak=0.1, tail="short", leg=0.3),
})

SPECIES.update({
    "Goldfish": f("Goldfish", 0.8, c=dict(body="Fish", fin="Fin", eye="Eye", stripe="FishStripe")),
    "Clownfish": f("Clownfish", 0.8, c=dict(body="Fish", fin="Spot", eye="Eye", stripe="FishStripe"), stripes=3),
    "BlueFish": f("BlueFish", 0.9, c=dict(body="BlueFish", fin="Fin", eye="Eye", stripe="Fin"), stripes=2,
                  length=1.4, height=0.45),
    "Whale": f("Whale", 2.2, c=dict(body="Whale", fin="Whale", eye="Eye", belly="WhaleBelly"), length=1.6,
               height=0.6, width=0.6, fin_size=0.35, swim_y=0.2, belly=True, spout=True),
    "Dolphin": f("Dolphin", 1.5, c=dict(body="Elephant", fin="Elephant", eye="Eye", belly="WhaleBelly"),
                 length=1.5, height=0.45, width=0.4, fin_size=0.45, swim_y=0.6, belly=True),
    "Seal": f("Seal", 1.3, c=dict(body="Seal", fin="Hoof", eye="Eye"), length=1.2, height=0.45, width=0.5,
              fin_size=0.3, swim_y=0.0),
    "Walrus": f("Walrus", 1.6, c=dict(body="Walrus", fin="Shell", eye="Eye", belly="Tusk"), length=1.1,
                height=0.55, width=0.6, fin_size=0.25, swim_y=0.0, belly=True),
    "Turtle": f("Turtle", 1.0, c=dict(body="Turtle", shell="Shell", eye="Eye", pattern="Tooth"), maker=turtle),
    "Crab": f("Crab", 0.9, c=dict(body="Crab", shell="Crab", eye="Eye", claw="Ladybird"), maker=turtle, crab=True),
    "Frog": f("Frog", 0.9, c=dict(body="Frog", belly="FrogBelly", eye="Eye", pattern="Crocodile"), maker=frog),
    "Snail": f("Snail", 0.8, c=dict(body="Snail", shell="SnailShell", eye="Eye", pattern="Horn"), maker=snail),
    "Bee": f("Bee", 1.0, c=dict(body="Bee", thorax="BeeStripe", head="BeeStripe", eye="Eye", wing="Wing",
                                leg="BeeStripe", pattern="BeeStripe"), maker=insect, stripes=3),
    "Ladybird": f("Ladybird", 1.0, c=dict(body="Ladybird", head="Spot", eye="FoxChest", wing=None, leg="Spot",
                                          pattern="Spot"), maker=insect, dome=True, spots=7, wings=None),
    "Butterfly": f("Butterfly", 1.0, c=dict(body="Spot", eye="Fin", wing="Butterfly", leg="Spot"), maker=insect,
                   wings="butterfly"),
    "Moth": f("Moth", 1.0, c=dict(body="Hoof", eye="Eye", wing="ButterflyWing", leg="Hoof"), maker=insect,
              wings="butterfly"),
    "Dragonfly": f("Dragonfly", 1.0, c=dict(body="Dragonfly", eye="Eye", wing="Wing", leg="Eye"), maker=insect,
                   wings="long"),
    "Ant": f("Ant", 0.8, c=dict(body="Ant", eye="Eye", wing=None, leg="Ant"), maker=insect, wings=None),
    "Beetle": f("Beetle", 1.0, c=dict(body="ParrotTail", head="Eye", eye="FoxChest", wing=None, leg="Eye",
                                      pattern="Eye"), maker=insect, dome=True, spots=0, wings=None),
})

# [SECTION] Scenes: (title, [(species, x, z, yaw, size)], detail). Scene1 is
# make_models.py's "small" model. Positions are in the herd's own units; the
# whole herd is scaled to fit the camera afterwards.


def row(names, spacing=2.6, yaw=0, sizes=None):
    n = len(names)
    out = []
    for i, name in enumerate(names):
        x = (i - (n - 1) / 2) * spacing
        z = 0.8 * ((i % 2) * 2 - 1) if n > 2 else 0
        out.append((name, x, z, yaw + (15 if i % 2 else -15), (sizes or [1.0] * n)[i]))
    return out


def cluster(names, radius=2.4, sizes=None):
    n = len(names)
    out = []
    for i, name in enumerate(names):
        if i == 0 and n > 3:
            out.append((name, 0, 0, 20, (sizes or [1.0] * n)[i]))
            continue
        k = i - (1 if n > 3 else 0)
        m = n - (1 if n > 3 else 0)
        a = 2 * math.pi * k / m + 0.4
        out.append((name, radius * math.cos(a), radius * math.sin(a), -math.degrees(a) + 90, (sizes or [1.0] * n)[i]))
    return out


def ring(names, radius=3.0, sizes=None, turn=0.0):
    """Every animal on a circle, facing along it; the middle stays free."""
    n = len(names)
    out = []
    for i, name in enumerate(names):
        a = 2 * math.pi * i / n + turn
        out.append((name, radius * math.cos(a), radius * math.sin(a), -math.degrees(a), (sizes or [1.0] * n)[i]))
    return out


SCENES = {  # number: (display name, animals, detail, setting)
    2: ("Farmyard", row(["Cow", "Calf", "Hen", "Pig"]), 22, "farmyard"),
    3: ("Sheep meadow", row(["Sheep", "Lamb", "Goat"]), 10, "meadow"),
    4: ("Woodland", cluster(["Bear", "Deer", "Fox", "Rabbit", "Squirrel"]), 24, "forest"),
    5: ("Savanna", cluster(["Elephant", "Giraffe", "Zebra", "Lion"], 3.4), 24, "savanna"),
    6: ("Barnyard", cluster(["Horse", "Cow", "Sheep", "Pig", "Goose", "Dog"], 3.0), 10, "barn"),
    7: ("Pond", row(["Duck", "Frog", "Flamingo"]), 12, "pond"),
    8: ("Arctic", cluster(["PolarBear", "Penguin", "Seal", "Walrus", "Penguin"], 3.0), 22, "ice"),
    9: ("Pets", row(["Dog", "Cat", "Mouse"]), 12, "home"),
    10: ("Reef", cluster(["Turtle", "Clownfish", "BlueFish", "Crab", "Goldfish"], 2.6), 22, "reef"),
    11: ("Jungle", cluster(["Monkey", "Parrot", "Tiger", "Toucan", "Sloth"], 2.8), 24, "jungle"),
    12: ("Bug meadow", ring(["Butterfly", "Bee", "Ladybird", "Snail", "Dragonfly"], 2.6), 22, "flowers"),
    13: ("Garden", row(["Snail", "Ladybird", "Bee"], 2.2), 10, "garden"),
    14: ("Night forest", cluster(["Owl", "Wolf", "Raccoon", "Hedgehog", "Bat"], 2.6), 24, "night"),
    15: ("Stable", row(["Horse", "Donkey"], 3.2), 12, "stable"),
    16: ("Chicken run", row(["Hen", "Chick", "Chick", "Hen"], 1.8), 10, "coop"),
    17: ("Lagoon", row(["Whale", "Dolphin", "Clownfish"], 4.0), 14, "lagoon"),
    18: ("Outback", cluster(["Kangaroo", "Koala", "Kangaroo", "Crocodile"], 3.0), 24, "outback"),
    19: ("Bamboo grove", cluster(["Panda", "Panda", "Monkey", "Peacock"], 2.8), 24, "bamboo"),
    20: ("Hedgerow", row(["Hedgehog", "Mouse", "Squirrel"], 2.0), 12, "autumn"),
    21: ("River", row(["Beaver", "Otter", "Duck"], 2.4), 12, "river"),
    22: ("Desert", cluster(["Camel", "Camel", "Snail", "Ant", "Beetle"], 3.0), 24, "desert"),
    23: ("Duck pond", row(["Duck", "Duck", "Goose"], 2.2), 12, "marsh"),
    24: ("Kittens", row(["Cat", "Cat", "Mouse", "Mouse"], 1.8), 10, "cosy"),
    25: ("Safari", cluster(["Hippo", "Rhino", "Zebra", "Giraffe", "Lion"], 3.6), 26, "plains"),
    26: ("Fish bowl", row(["Goldfish", "Goldfish", "Clownfish"], 2.0), 12, "aquarium"),
    27: ("Moose lake", row(["Moose", "Beaver"], 3.6), 14, "lakeshore"),
    28: ("Rabbits", row(["Rabbit", "Rabbit", "Rabbit", "Mouse"], 1.8), 12, "clover"),
    29: ("Christmas", cluster(["Reindeer", "Reindeer", "PolarBear", "Penguin"], 3.0), 26, "christmas"),
    30: ("Birds", cluster(["Owl", "Parrot", "Flamingo", "Toucan", "Peacock", "Penguin"], 2.6), 24, "tropical"),
    31: ("Insects", ring(["Bee", "Butterfly", "Moth", "Dragonfly", "Ant", "Ladybird"], 2.6), 24, "leaves"),
    32: ("Sea life", cluster(["Whale", "Seal", "Turtle", "Crab", "Clownfish"], 3.6), 24, "seabed"),
    33: ("Puppies", row(["Dog", "Dog", "Cat"], 2.0), 12, "park"),
    34: ("Goats", row(["Goat", "Goat", "Sheep"], 2.4), 12, "hillside"),
    35: ("Frogs", row(["Frog", "Frog", "Snail"], 2.0), 12, "lilies"),
    36: ("Jungle river", cluster(["Crocodile", "Hippo", "Flamingo", "Frog", "Monkey"], 3.4), 26, "swamp"),
    37: ("Piglets", row(["Pig", "Pig", "Pig", "Hen"], 2.4), 12, "mud"),
    38: ("Wolves", row(["Wolf", "Wolf", "Fox"], 2.6), 14, "winter"),
    39: ("Lazy day", row(["Sloth", "Koala"], 2.4), 12, "rainforest"),
    40: ("Bugs", row(["Beetle", "Ant", "Ant", "Ladybird"], 1.8), 12, "log"),
    41: ("Penguins", row(["Penguin", "Penguin", "Penguin", "Seal"], 1.8), 12, "iceberg"),
    42: ("Owls", row(["Owl", "Owl", "Bat"], 1.8), 12, "dusk"),
    43: ("Swan lake", ring(["Swan", "Swan", "Duck", "Swan"], 2.2, [1.0, 0.6, 1.0, 0.6], 0.6), 14, "lake"),
    44: ("Calves", row(["Cow", "Calf", "Calf"], 2.6), 12, "pasture"),
    45: ("Waterhole", ring(["Elephant", "Zebra", "Flamingo", "Elephant", "Rhino", "Zebra"], 3.6,
                          [1.0, 1.0, 1.0, 0.6, 1.0, 1.0]), 24, "waterhole"),
    46: ("Sheepdog", cluster(["Dog", "Sheep", "Sheep", "Lamb", "Sheep", "Lamb"], 3.0), 28, "hills"),
    47: ("Mountain", cluster(["Moose", "Goat", "Wolf", "Owl", "Goat", "Squirrel"], 3.4), 30, "mountain"),
    48: ("Deep sea", row(["Dolphin", "Whale", "Turtle", "BlueFish", "Dolphin"], 3.2,
                         sizes=[1.0, 1.0, 1.0, 1.0, 0.7]), 30, "deepsea"),
}

# [SECTION] Framing: the colouring camera (shared/colouring_layout.json's
# MainCamera) looks at the herd from (9, 8, 13) with a 50 degree vertical field
# of view; on a 9:16 screen the herd must fit within FIT_RADIUS of (0, FIT_Y, 0).
FIT_RADIUS = 4.3
FIT_Y = 1.6


def place(animal, scale, x, z, yaw):
    """The animal's parts moved to their place in the herd: [(name, slots, pivot)]."""
    out = []
    for suffix, slots, pivot, motion, phase in animal.parts:
        moved = []
        for g, m in slots:
            h = Geometry()
            h.positions = [add(mm.rotate_y(tuple(v * scale for v in p), yaw), (x, 0, z)) for p in g.positions]
            h.normals = [mm.rotate_y(n, yaw) for n in g.normals]
            h.indices = list(g.indices)
            moved.append((h, m))
        pv = add(mm.rotate_y(tuple(v * scale for v in pivot), yaw), (x, 0, z)) if pivot else None
        out.append((suffix, moved, pv, motion, phase))
    return out


def herd(number):
    title, animals, detail, _ = SCENES[number]
    counts = {}
    for name, *_ in animals:
        counts[name] = counts.get(name, 0) + 1
    seen = {}
    placed = []
    for name, x, z, yaw, size in animals:
        animal, scale = SPECIES[name](detail, size)
        seen[name] = seen.get(name, 0) + 1
        label = name + (str(seen[name]) if counts[name] > 1 else "")
        placed.append((label, place(animal, scale, x, z, yaw), yaw))
    # Fit the herd: centre it in x and z, feet on y = 0, inside the framing sphere.
    pts = [p for _, parts, _ in placed for _, slots, _, _, _ in parts for g, _ in slots for p in g.positions]
    lo = [min(p[k] for p in pts) for k in range(3)]
    hi = [max(p[k] for p in pts) for k in range(3)]
    centre = ((lo[0] + hi[0]) / 2, lo[1], (lo[2] + hi[2]) / 2)
    radius = max(math.sqrt((p[0] - centre[0]) ** 2 + (p[1] - centre[1] - FIT_Y) ** 2 + (p[2] - centre[2]) ** 2)
                 for p in pts)
    s = min(1.0, FIT_RADIUS / radius) if radius > 0 else 1.0
    s = FIT_RADIUS / radius

    def fit(p):
        return ((p[0] - centre[0]) * s, (p[1] - centre[1]) * s, (p[2] - centre[2]) * s)

    out = []
    for label, parts, yaw in placed:
        fitted = []
        for suffix, slots, pivot, motion, phase in parts:
            fs = []
            for g, m in slots:
                h = Geometry()
                h.positions = [fit(p) for p in g.positions]
                h.normals = list(g.normals)
                h.indices = list(g.indices)
                fs.append((h, m))
            fitted.append((label + suffix, fs, fit(pivot) if pivot else None, motion, phase))
        out.append((label, fitted))
    return title, out


# [SECTION] Settings: the ground a herd stands on and the colour behind it.
# The ground is its own model (assets/models/herds/SceneN_ground.glb) under the
# screen's object "Setting", outside the object tagged "Scene", so none of it is
# a part or in the palette; its materials named "Ground..." are the surfaces
# the herd stands on. The background is the main camera's clear colour, set by
# the Backdrop behaviour on the same object. Both are nudged darker or lighter
# until white and every palette colour stand out against them (the content
# check holds the same thresholds).
BACKDROP_WHITE = 15.0   # CIEDE2000 from the unpainted white, at least
BACKDROP_COLOUR = 8.0   # from every palette colour, at least
BACKDROP_MARGIN = 0.5   # kept above both, for the rounding of the shipped values
GROUND_RADIUS = 8.0

# kind: (ground, background, [(prop, material, colour, second material, colour)], water patch or None)
SETTINGS = {
    "sty": ("#d8c070", "#8ac8a0", [("post", "Wood", "#8a6038"), ("tuft", "Grass", "#5a9a3a"),
                                   ("flower", "Petal", "#f8f0f0", "#f0c020")], None),
    "farmyard": ("#a8844e", "#a8d8f8", [("post", "Wood", "#7a5230"), ("bale", "Hay", "#e8c860"),
                                        ("tuft", "Grass", "#6a9a3a")], None),
    "meadow": ("#76b84a", "#7cc0ea", [("tuft", "Grass", "#4e8e2e"), ("flower", "Petal", "#f4f0f8", "#f0c020")],
               None),
    "forest": ("#56683a", "#c8b8a0", [("fir", "Fir", "#2e5a30", "#6a4a2a"), ("mushroom", "Cap", "#d83a30", "#f0e8d8"),
                                      ("log", "Log", "#7a5432")], None),
    "savanna": ("#d4ae5a", "#f09a58", [("tuft", "DryGrass", "#b89040"), ("rock", "Rock", "#9a8670")], None),
    "barn": ("#d8b868", "#b8584a", [("bale", "Hay", "#f0d070"), ("post", "Wood", "#6a4428")], None),
    "pond": ("#4e9ad0", "#b8e0a0", [("reed", "Reed", "#4a8a30", "#7a4a2a"), ("lily", "Lily", "#5aa848")], None),
    "ice": ("#b4cce4", "#4a78b8", [("mound", "Snow", "#eaf2fa"), ("rock", "Ice", "#8ab8e0")], None),
    "home": ("#c85a5a", "#f4e2b8", [("ball", "Toy", "#3a8ad8", "#f0d020")], None),
    "reef": ("#e6d298", "#2a8cb8", [("coral", "Coral", "#f07a8a"), ("weed", "Weed", "#3aa060"),
                                    ("coral", "CoralOrange", "#f0a040")], None),
    "jungle": ("#3e7a38", "#cce89a", [("leaf", "Leaf", "#2a5a28"), ("rock", "Rock", "#6a6a5a"),
                                      ("flower", "Petal", "#f04a8a", "#f0d020")], None),
    "flowers": ("#8ccc5a", "#f8cce0", [("flower", "Petal", "#f06aa8", "#f8e040"), ("tuft", "Grass", "#5a9a3a"),
                                       ("flower", "PetalBlue", "#6a8af0", "#f8f0e0")], None),
    "garden": ("#9a6a4a", "#b0e0f8", [("flower", "Petal", "#e84a4a", "#f8e040"), ("rock", "Stone", "#b0a898")],
               None),
    "night": ("#2e3e2c", "#2a2a5a", [("fir", "Fir", "#1e3a24", "#3a2a1a"), ("mushroom", "Cap", "#8a6ad0", "#d8d0e0")],
              None),
    "stable": ("#c8a060", "#8a5a3a", [("bale", "Hay", "#f0d070"), ("bucket", "Bucket", "#7a8a9a")], None),
    "coop": ("#9ac060", "#f8d8a8", [("post", "Wood", "#8a6038"), ("tuft", "Straw", "#e8cc70")], None),
    "lagoon": ("#f0dca8", "#40c0c8", [("shell", "ShellPink", "#f4a0a0"), ("weed", "Weed", "#3aa070")], None),
    "outback": ("#c0663c", "#f4b46a", [("rock", "Rock", "#8a4a30"), ("tuft", "Scrub", "#8a9a48")], None),
    "bamboo": ("#8ab060", "#e0f0c0", [("bamboo", "Bamboo", "#6a9a30"), ("rock", "Stone", "#8a8a80")], None),
    "autumn": ("#c8783a", "#c8a8d8", [("leaf", "Leaf", "#d84a20"), ("mushroom", "Cap", "#8a4a2a", "#f0e0c8"),
                                      ("leaf", "LeafYellow", "#e8b020")], None),
    "river": ("#70b050", "#70d0c0", [("rock", "Stone", "#9a9a90"), ("reed", "Reed", "#4a8a30", "#7a4a2a")],
              ("#3a8ad0", "band")),
    "desert": ("#ecc480", "#f8e0a0", [("cactus", "Cactus", "#4a8a40"), ("rock", "Rock", "#b08050")], None),
    "marsh": ("#5aa0b0", "#f0c090", [("reed", "Reed", "#5a8a30", "#8a5a2a"), ("lily", "Lily", "#4a9a48")], None),
    "cosy": ("#5a7ac0", "#f4c8c8", [("ball", "Wool", "#e84a6a", "#f0e0e8")], None),
    "plains": ("#c8b460", "#a8d8f0", [("acacia", "Canopy", "#5a8a38", "#6a4a2a"), ("tuft", "DryGrass", "#b09a48")],
               None),
    "aquarium": ("#8a9ab0", "#60b8e8", [("weed", "Weed", "#3aa060"), ("shell", "Pebble", "#e0a070")], None),
    "lakeshore": ("#6a9a58", "#8ab0d8", [("fir", "Fir", "#2e5a38", "#5a3a22"), ("rock", "Rock", "#8a8a8a")],
                  ("#4a80b8", "half")),
    "clover": ("#68b858", "#d0a0e0", [("flower", "Clover", "#f0f0f8", "#e890b0"), ("tuft", "Grass", "#3e8a3a")],
               None),
    "christmas": ("#c0d4ec", "#1e3468", [("fir", "Fir", "#2a6a3a", "#5a3a22"), ("gift", "Gift", "#e02a3a", "#f0c020")],
                  None),
    "tropical": ("#58a848", "#f8b8a0", [("leaf", "Palm", "#2a7a38"), ("flower", "Petal", "#f8e040", "#e84a2a")],
                 None),
    "leaves": ("#b8d868", "#70a8d8", [("leaf", "Leaf", "#5a9a30"), ("flower", "Petal", "#f890c0", "#f8f0a0")], None),
    "seabed": ("#c8b888", "#1a6a9a", [("coral", "Coral", "#e86a8a"), ("weed", "Kelp", "#4a8a3a"),
                                      ("rock", "Rock", "#6a7a80")], None),
    "park": ("#62aa4a", "#f8b070", [("ball", "Ball", "#e8402a", "#f8f0e0"), ("tuft", "Grass", "#3a8a30")], None),
    "hillside": ("#8a9a5a", "#d8e8f8", [("rock", "Rock", "#a09a90"), ("tuft", "Grass", "#6a8a38")], None),
    "lilies": ("#3a7ab0", "#c8f0c0", [("lily", "Lily", "#58b040"), ("flower", "Lotus", "#f8a8c8", "#f8e060")], None),
    "swamp": ("#5a7040", "#c0a8c8", [("reed", "Reed", "#3a6a28", "#6a4a2a"), ("log", "Log", "#5a4028")],
              ("#4a7a70", "half")),
    "mud": ("#8a6040", "#f8d0c0", [("post", "Wood", "#c09060"), ("tuft", "Grass", "#6aa040")], None),
    "winter": ("#aabcd8", "#5a3a6a", [("fir", "Fir", "#2a5040", "#4a3a2a"), ("mound", "Snow", "#e8f0f8")], None),
    "rainforest": ("#4a8a48", "#a0d8e0", [("leaf", "Leaf", "#2a6a30"), ("flower", "Petal", "#e84a8a", "#f8d040")],
                   None),
    "log": ("#7a5a3a", "#c8e0a0", [("log", "Log", "#5a3a20"), ("mushroom", "Cap", "#f0c040", "#f0e8d8"),
                                   ("tuft", "Moss", "#5a8a30")], None),
    "iceberg": ("#a8c8e8", "#2a5a9a", [("mound", "Snow", "#f0f6fc"), ("rock", "Ice", "#70a8d8")], None),
    "dusk": ("#4a5a3a", "#d8886a", [("fir", "Fir", "#2a4030", "#3a2a1a"), ("log", "Log", "#4a3220")], None),
    "lake": ("#4a68a8", "#f8d070", [("reed", "Reed", "#3a6a38", "#6a4a2a"), ("lily", "Lily", "#4a8a48")], None),
    "pasture": ("#90c050", "#f8f0b0", [("post", "Fence", "#f0f0f0"), ("flower", "Petal", "#f8e040", "#f8f8f8")],
                None),
    "waterhole": ("#dcb870", "#f8c060", [("acacia", "Canopy", "#6a8a38", "#6a4a2a"), ("rock", "Rock", "#a08060")],
                  ("#4a8ac8", "centre")),
    "hills": ("#6ab048", "#90a0e0", [("post", "Wall", "#a0a098"), ("flower", "Petal", "#f8f0f0", "#f0c020")], None),
    "mountain": ("#8a8a80", "#b8d0ec", [("rock", "Rock", "#6a6a68"), ("mound", "Snow", "#f0f4f8"),
                                        ("fir", "Fir", "#2e5a3a", "#5a3a22")], None),
    "deepsea": ("#3a5a6a", "#0e3050", [("weed", "Kelp", "#2a7a5a"), ("rock", "Rock", "#4a6070"),
                                       ("coral", "Coral", "#c86ab0")], None),
}


def prop(style, at, size, colours):
    """One low decoration standing at `at` (on the ground): [(geometry, material index)].
    Everything stays under a unit high, so no prop hides a part from the camera."""
    x, y, z = at
    k = size

    def p(dx, dy, dz):
        return (x + dx * k, y + dy * k, z + dz * k)

    if style == "tuft":
        return [(merge(*[pyramid(p(dx, 0, dz), (0.12 * k, 0.12 * k), h * k) for dx, dz, h in
                         ((0, 0, 0.55), (0.14, 0.06, 0.4), (-0.12, 0.08, 0.45), (0.04, -0.13, 0.35))]), 0)]
    if style == "flower":
        return [(ell(p(0, 0.32, 0), (0.26 * k, 0.04 * k, 0.26 * k), 8), 0),
                (ell(p(0, 0.35, 0), (0.09 * k, 0.06 * k, 0.09 * k), 6), 1),
                (box(p(0, 0.15, 0), (0.04 * k, 0.3 * k, 0.04 * k)), None)]
    if style == "rock":
        return [(ell(p(0, 0.08, 0), (0.45 * k, 0.3 * k, 0.35 * k), 6), 0),
                (ell(p(0.38, 0.04, 0.2), (0.22 * k, 0.16 * k, 0.2 * k), 6), 0)]
    if style == "fir":
        return [(merge(pyramid(p(0, 0.2, 0), (0.7 * k, 0.7 * k), 0.45 * k),
                       pyramid(p(0, 0.5, 0), (0.5 * k, 0.5 * k), 0.4 * k)), 0),
                (box(p(0, 0.1, 0), (0.14 * k, 0.2 * k, 0.14 * k)), 1)]
    if style == "mushroom":
        return [(ell(p(0, 0.32, 0), (0.26 * k, 0.14 * k, 0.26 * k), 8), 0),
                (ell(p(0, 0.15, 0), (0.08 * k, 0.16 * k, 0.08 * k), 6), 1)]
    if style == "log":
        return [(ell(p(0, 0.14, 0), (0.6 * k, 0.15 * k, 0.16 * k), 8), 0)]
    if style == "post":
        return [(merge(box(p(0, 0.32, 0), (0.12 * k, 0.64 * k, 0.12 * k)),
                       box(p(0.35, 0.45, 0), (0.7 * k, 0.08 * k, 0.05 * k))), 0)]
    if style == "bale":
        return [(box(p(0, 0.2, 0), (0.7 * k, 0.4 * k, 0.45 * k)), 0)]
    if style == "bucket":
        return [(box(p(0, 0.17, 0), (0.34 * k, 0.34 * k, 0.34 * k)), 0)]
    if style == "reed":
        return [(merge(*[box(p(dx, 0.4, dz), (0.04 * k, 0.8 * k, 0.04 * k))
                         for dx, dz in ((0, 0), (0.12, 0.05), (-0.1, 0.07))]), 0),
                (ell(p(0, 0.78, 0), (0.06 * k, 0.14 * k, 0.06 * k), 6), 1)]
    if style == "lily":
        return [(ell(p(0, 0.0, 0), (0.38 * k, 0.03 * k, 0.38 * k), 8), 0)]
    if style == "coral":
        return [(merge(ell(p(0, 0.35, 0), (0.1 * k, 0.35 * k, 0.1 * k), 6),
                       ell(p(0.16, 0.3, 0.04), (0.08 * k, 0.25 * k, 0.08 * k), 6),
                       ell(p(-0.14, 0.26, -0.04), (0.08 * k, 0.22 * k, 0.08 * k), 6),
                       ell(p(0, 0.7, 0), (0.12 * k, 0.1 * k, 0.12 * k), 6)), 0)]
    if style == "weed":
        return [(merge(ell(p(0, 0.4, 0), (0.07 * k, 0.4 * k, 0.04 * k), 6),
                       ell(p(0.12, 0.3, 0.04), (0.06 * k, 0.3 * k, 0.04 * k), 6)), 0)]
    if style == "cactus":
        return [(merge(ell(p(0, 0.42, 0), (0.16 * k, 0.42 * k, 0.16 * k), 8),
                       ell(p(0.2, 0.45, 0), (0.07 * k, 0.17 * k, 0.07 * k), 6)), 0)]
    if style == "bamboo":
        return [(merge(*[box(p(dx, 0.45, dz), (0.09 * k, 0.9 * k, 0.09 * k))
                         for dx, dz in ((0, 0), (0.18, 0.06), (-0.15, 0.1))]), 0)]
    if style == "shell":
        return [(pyramid(p(0, 0, 0), (0.3 * k, 0.24 * k), 0.18 * k), 0)]
    if style == "mound":
        return [(ell(p(0, 0.0, 0), (0.6 * k, 0.28 * k, 0.5 * k), 8), 0)]
    if style == "leaf":
        return [(ell(p(0, 0.04, 0), (0.5 * k, 0.04 * k, 0.22 * k), 8), 0)]
    if style == "ball":
        return [(ell(p(0, 0.22, 0), (0.22 * k, 0.22 * k, 0.22 * k), 8), 0),
                (ell(p(0, 0.22, 0), (0.23 * k, 0.05 * k, 0.23 * k), 8), 1)]
    if style == "gift":
        return [(box(p(0, 0.17, 0), (0.34 * k, 0.34 * k, 0.34 * k)), 0),
                (box(p(0, 0.18, 0), (0.36 * k, 0.36 * k, 0.08 * k)), 1)]
    if style == "acacia":
        return [(ell(p(0, 0.78, 0), (0.55 * k, 0.12 * k, 0.45 * k), 8), 0),
                (box(p(0, 0.36, 0), (0.1 * k, 0.72 * k, 0.1 * k)), 1)]
    raise ValueError("no prop " + style)


def ground_height(r):
    """The top of the ground disc (a flattened dome) at distance r from the middle."""
    t = max(0.0, 1 - (r / GROUND_RADIUS) ** 2)
    return -0.27 + 0.25 * math.sqrt(t)


def contrast_problems(rgb, palette):
    white = rules.ciede2000(rules.lab(rgb), rules.lab((1.0, 1.0, 1.0)))
    if white < BACKDROP_WHITE + BACKDROP_MARGIN:
        return True
    return any(rules.ciede2000(rules.lab(rgb), rules.lab(c)) < BACKDROP_COLOUR + BACKDROP_MARGIN
               for c in palette.values())


def backdrop_colour(wanted, palette):
    """The wanted colour, or the nearest of its darker and lighter variants that
    white and every palette colour stand out against."""
    for k in [i / 20 for i in range(20, 3, -1)]:
        for candidate in (tuple(round(c * k, 5) for c in wanted),
                          tuple(round(c + (1 - c) * (1 - k) * 0.9, 5) for c in wanted)):
            rounded = hex_colour(hex_text(candidate))
            if not contrast_problems(rounded, palette):
                return rounded
    raise SystemExit("no backdrop colour near %s stands apart from the palette" % hex_text(wanted))


def hex_text(rgb):
    return "#%02x%02x%02x" % tuple(int(round(min(1.0, max(0.0, c)) * 255)) for c in rgb)


SCENE1 = ("sty", ["PigPink", "Snout", "Eye", "Hoof", "Tail"])  # the guide's scene: setting, materials


def scene1_palette():
    """The colours of the guide's pig (make_models.py's small model)."""
    return {name: mm.PALETTE[name][:3] for name in SCENE1[1]}


def setting(number, palette):
    """The scene's ground and background: ([(name, [(geometry, material)])], colours, background)."""
    kind = SCENES[number][3] if number in SCENES else SCENE1[0]
    ground_hex, sky_hex, props, water = SETTINGS[kind]
    colours = {"Ground": backdrop_colour(hex_colour(ground_hex), palette)}
    slots = [(ell((0, -0.27, 0), (GROUND_RADIUS, 0.25, GROUND_RADIUS), 24), "Ground")]
    if water:
        colours["GroundWater"] = backdrop_colour(hex_colour(water[0]), palette)
        shape = water[1]
        if shape == "centre":
            slots.append((ell((0, -0.06, 0), (2.2, 0.05, 1.8), 12), "GroundWater"))
        elif shape == "band":
            slots.append((ell((0, -0.06, -3.6), (GROUND_RADIUS * 0.96, 0.05, 1.3), 12), "GroundWater"))
        else:
            slots.append((ell((-3.4, -0.06, -3.4), (3.6, 0.05, 3.0), 12), "GroundWater"))
    nodes = [("Ground", slots)]
    count = 12
    prop_slots = {}
    for i in range(count):
        a = 2 * math.pi * (i + 0.5 * (number % 2)) / count + number * 0.37
        r = 5.6 + 1.6 * ((i * 7 + number) % 5) / 4
        style = props[i % len(props)]
        at = (r * math.cos(a), ground_height(r), r * math.sin(a))
        size = 0.9 + 0.35 * ((i * 3 + number) % 4) / 3
        names = [style[1], style[1] + "Centre" if len(style) > 3 else None]
        colours[style[1]] = hex_colour(style[2])
        if len(style) > 3:
            colours[names[1]] = hex_colour(style[3])
        for g, m in prop(style[0], at, size, style[2:]):
            name = names[m] if m is not None else props[0][1]
            if m is None:
                name = "Stalk"
                colours["Stalk"] = hex_colour("#4a8a30")
            prop_slots.setdefault(name, []).append(g)
    nodes.append(("Props", [(merge(*gs), name) for name, gs in prop_slots.items()]))
    background = backdrop_colour(hex_colour(sky_hex), palette)
    return nodes, colours, background


# [SECTION] glTF


def hex_colour(text):
    return tuple(round(int(text[i:i + 2], 16) / 255.0, 5) for i in (1, 3, 5))


def variants(rgb):
    """The wanted colour, then the same hue darker or lighter, nearest first."""
    yield rgb
    for k in (0.9, 0.8, 0.7, 0.6, 0.5, 0.4):
        yield tuple(round(c * k, 5) for c in rgb)
        t = (1 - k) * 0.8
        yield tuple(round(c + (1 - c) * t, 5) for c in rgb)


def resolve_palette(used):
    """Colours for the materials of one scene, in order of first use. A colour
    that would break a palette rule next to those before it is nudged darker or
    lighter; one that reads as the same colour as an earlier material becomes
    that material (rename). Returns (colours, rename)."""
    colours, rename = {}, {}
    for name in used:
        wanted = hex_colour(COLOURS[name])
        near = [(rules.ciede2000(rules.lab(wanted), rules.lab(c)), n) for n, c in colours.items()]
        if near and min(near)[0] < SAME_COLOUR:
            rename[name] = min(near)[1]
            continue
        for candidate in variants(wanted):
            trial = dict(colours)
            trial[name] = candidate
            if not check_palette(trial):
                colours[name] = candidate
                break
        else:
            rename[name] = min(near)[1] if near else name
            if not near:
                colours[name] = wanted
    return colours, rename


SAME_COLOUR = 4.0  # CIEDE2000 under which two wanted colours are one palette colour


MOTIONS = {  # motion -> (axis in the part's frame, amplitude in degrees)
    "swing": ((1, 0, 0), 22), "wag": ((0, 1, 0), 25), "nod": ((1, 0, 0), 8),
    "flap_l": ((0, 0, 1), 30), "flap_r": ((0, 0, 1), -30),
}
CLIP_SECONDS = 2.0
KEYS = 17


def screen_json(number, title, background):
    model = "models/herds/Scene%d.glb" % number
    return {
        "displayName": title,
        # As the shipped screens name the script (their bytes stay the same).
        "// made by": "tools/make_herds.py; regenerate rather than edit",
        "include": ["shared/colouring_layout.json"],
        "objects": [
            {"template": "shared/colouring_controller.json"},
            {"name": "Herd", "tag": "Scene", "children": [
                {"name": "Still", "tag": "AnimalsNoColor", "model": model},
                {"name": "Animated", "tag": "AnimalsAnimation", "model": model},
            ]},
            {"name": "Setting", "model": "models/herds/Scene%d_ground.glb" % number,
             "components": [{"type": "Backdrop", "backgroundColor": hex_text(background)}]},
        ],
    }


def scene_palette(animals):
    used = []
    for _, parts in animals:
        for _, slots, _, _, _ in parts:
            for _, m in slots:
                if m not in used:
                    used.append(m)
    colours, rename = resolve_palette(used)
    renamed = [(label, [(name, [(g, rename.get(m, m)) for g, m in slots], pivot, motion, phase)
                        for name, slots, pivot, motion, phase in parts]) for label, parts in animals]
    return renamed, colours


def check_scenes(numbers):
    """The scenes with their palettes; stops naming every broken palette rule."""
    scenes, failures = {}, []
    for number in numbers:
        title, animals = herd(number)
        animals, colours = scene_palette(animals)
        failures += ["Scene%d: %s" % (number, p) for p in check_palette(colours)]
        if not 5 <= len(colours) <= 20:
            failures.append("Scene%d: %d palette colours (5 to 20 wanted)" % (number, len(colours)))
        nodes, _, _ = setting(number, colours)
        triangles = sum(g.triangle_count() for _, parts in animals for _, slots, _, _, _ in parts
                        for g, _ in slots) + sum(g.triangle_count() for _, sl in nodes for g, _ in sl)
        budget = MAX_TRIANGLES_PAID if "Scene%d" % number in paid_scenes() else MAX_TRIANGLES_FREE
        if triangles > budget:
            failures.append("Scene%d: %d triangles with its ground (at most %d)" % (number, triangles, budget))
        scenes[number] = (title, animals, colours)
    kinds = {}
    for number, (_, animals, _, _) in sorted(SCENES.items()):
        kinds.setdefault(frozenset(name for name, *_ in animals), []).append(number)
    failures += ["Scenes %s: the same species" % ", ".join(map(str, n)) for n in kinds.values() if len(n) > 1]
    if failures:
        raise SystemExit("scene rules broken:\n  " + "\n  ".join(failures))
    return scenes


MAX_TRIANGLES_PAID = 30000  # a scene's herd and ground together
MAX_TRIANGLES_FREE = 5000


def paid_scenes():
    """The paid scenes, as the game lists them (src/home/PaidScenes.h)."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "home",
                           "PaidScenes.h")) as header:
        return set(re.findall(r'"(Scene[0-9]+)"', header.read()))


def main():
    numbers = [int(a) for a in sys.argv[1:] if a != "1"] or sorted(SCENES)
    for number, (title, animals, colours) in check_scenes(numbers).items():
        triangles = sum(g.triangle_count() for _, parts in animals for _, slots, _, _, _ in parts
                        for g, _ in slots)
        print("Scene%d %s: %d animals, %d parts, %d colours, %d triangles"
              % (number, title, len(animals), sum(len(p) for _, p in animals), len(colours), triangles))


if __name__ == "__main__":
    main()
