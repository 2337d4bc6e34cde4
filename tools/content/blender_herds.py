"""Builds the herds of tools/content/make_herds.py in Blender and exports them with
Blender's own glTF 2.0 exporter: assets/models/herds/SceneN.glb, the herd with its
looping clip "Idle". The screen's still model and its animated twin both load
this one file; the colouring controller keeps the still one's clip stopped, and
the clip's first frame is the pose the file's nodes rest in.

Run headless, every scene or only those named by number:
    blender --background --factory-startup --python tools/content/blender_herds.py
    blender --background --factory-startup --python tools/content/blender_herds.py -- 7 12
It writes the scenes' screens (assets/screens/SceneN.json) too; tools/content/make_herds.sh
runs it. Blender and
python3-numpy come from the Debian archive; only this script needs them.

The species, scenes, palettes, part pivots and motions are make_herds.py's;
this script only turns them into Blender objects: one empty per animal under
the root empty "Herd", one mesh object per part (its slots as material slots),
one material per palette colour with the colour as "Base Color".
"""

import json
import math
import os
import struct
import sys

import bmesh
import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))  # this file is in tools/content/
sys.path.insert(0, HERE)
import make_herds as mh  # noqa: E402

FPS = 24
BEVEL = 0.03  # how far the corners of boxes and pyramids are rounded off, in the herd's units
BEVEL_THINNEST = 0.22  # sticks thinner than this (insects' legs, antennae, tails) stay as they are
FRAMES = int(mh.CLIP_SECONDS * FPS)


def to_blender(p):
    """glTF's frame (y up, z forward) to Blender's (z up); the exporter turns it back."""
    return (p[0], -p[2], p[1])


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = FRAMES


def material(name, colour, cache):
    if name not in cache:
        m = bpy.data.materials.new(name)
        m.use_nodes = True
        bsdf = m.node_tree.nodes["Principled BSDF"]
        bsdf.inputs["Base Color"].default_value = (colour[0], colour[1], colour[2], 1.0)
        bsdf.inputs["Metallic"].default_value = 0.0
        bsdf.inputs["Roughness"].default_value = 1.0
        cache[name] = m
    return cache[name]


def flat_vertices(slots):
    """Indices (in the part's vertex list) of the boxes and pyramids: the shapes
    whose triangles have vertices of their own."""
    out, base = set(), 0
    for geometry, _ in slots:
        if len(geometry.positions) == len(geometry.indices):
            out.update(range(base, base + len(geometry.positions)))
        base += len(geometry.positions)
    return out


def islands(verts):
    """The welded vertices in connected pieces (one box or pyramid each)."""
    left, out = set(verts), []
    while left:
        piece, todo = set(), [left.pop()]
        while todo:
            v = todo.pop()
            piece.add(v)
            for e in v.link_edges:
                w = e.other_vert(v)
                if w in left:
                    left.discard(w)
                    todo.append(w)
        out.append(piece)
    return out


def round_off(mesh, flat, width, segments):
    """Blender's bevel, of `segments` steps, on the corners of the boxes and pyramids
    (their vertices welded first) but the sticks thinner than BEVEL_THINNEST, so that they
    shade smooth and round like the ellipsoids beside them."""
    bm = bmesh.new()
    bm.from_mesh(mesh)
    bm.verts.ensure_lookup_table()
    shapes = [bm.verts[i] for i in sorted(flat)]
    bmesh.ops.remove_doubles(bm, verts=shapes, dist=1e-5)
    kept = set()
    for piece in islands([v for v in shapes if v.is_valid]):
        sides = sorted(max(v.co[k] for v in piece) - min(v.co[k] for v in piece) for k in range(3))
        if sides[1] >= BEVEL_THINNEST:  # a slab rounds off, a stick does not
            kept |= piece
    edges = [e for e in bm.edges if e.is_manifold and e.verts[0] in kept and e.verts[1] in kept
             and e.calc_face_angle(0) > math.radians(30)]
    if edges:
        bmesh.ops.bevel(bm, geom=edges, offset=width, offset_type="OFFSET", segments=segments, profile=0.5,
                        affect="EDGES", clamp_overlap=True)
    for face in bm.faces:
        face.smooth = True
    bm.to_mesh(mesh)
    bm.free()


def part_object(name, slots, origin, colours, cache, bevel=0.0, segments=2):
    """One mesh object for the part, its vertices relative to `origin`; the
    corners of its boxes and pyramids rounded off by `bevel` (0: kept sharp)."""
    verts, faces, face_slots, names = [], [], [], []
    for geometry, material_name in slots:
        if material_name not in names:
            names.append(material_name)
        slot = names.index(material_name)
        base = len(verts)
        verts += [to_blender(tuple(p[k] - origin[k] for k in range(3))) for p in geometry.positions]
        idx = geometry.indices
        for t in range(0, len(idx), 3):
            faces.append((base + idx[t], base + idx[t + 1], base + idx[t + 2]))
            face_slots.append(slot)
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], faces)
    for m in names:
        mesh.materials.append(material(m, colours[m], cache))
    for polygon, slot in zip(mesh.polygons, face_slots):
        polygon.material_index = slot
        polygon.use_smooth = True
    if bevel:
        round_off(mesh, flat_vertices(slots), bevel, segments)
    mesh.update()
    obj = bpy.data.objects.new(name, mesh)
    obj.location = to_blender(origin)
    return obj


def idle_track(obj, action_name):
    """Pushes the object's keyframes into an NLA track named "Idle", so that the
    exporter gathers every object's keys into one animation of that name."""
    action = obj.animation_data.action
    action.name = action_name
    track = obj.animation_data.nla_tracks.new()
    track.name = "Idle"
    track.strips.new("Idle", 0, action)
    obj.animation_data.action = None


def bounce(index, t):
    """The animal's hop at `t` seconds: 2, 3 or 4 hops a clip, none at its start."""
    hops = 2 + index % 3
    return 0.08 * abs(math.sin(math.pi * hops * t / mh.CLIP_SECONDS))


def build(number):
    reset()
    title, animals = mh.herd(number)
    # Free scenes have the smaller triangle budget: their corners get one bevel step.
    segments = 2 if "Scene%d" % number in mh.paid_scenes() else 1
    animals, colours = mh.scene_palette(animals)
    collection = bpy.context.scene.collection
    cache = {}
    root = bpy.data.objects.new("Herd", None)
    collection.objects.link(root)
    times = [FRAMES * i / (mh.KEYS - 1) for i in range(mh.KEYS)]
    triangles = 0
    for index, (label, parts) in enumerate(animals):
        animal = bpy.data.objects.new(label, None)
        collection.objects.link(animal)
        animal.parent = root
        for name, slots, pivot, motion, phase in parts:
            lo = [min(min(p[k] for p in g.positions) for g, _ in slots) for k in range(3)]
            hi = [max(max(p[k] for p in g.positions) for g, _ in slots) for k in range(3)]
            origin = tuple(round((lo[k] + hi[k]) / 2, 3) for k in range(3))
            moves = pivot is not None and motion
            if moves:
                origin = tuple(round(v, 3) for v in pivot)
            obj = part_object(name, slots, origin, colours, cache, BEVEL, segments)
            triangles += sum(len(p.vertices) - 2 for p in obj.data.polygons)
            collection.objects.link(obj)
            obj.parent = animal
            if moves:
                axis, amp = mh.MOTIONS[motion]
                obj.rotation_mode = "QUATERNION"
                for frame in times:
                    t = frame / FPS
                    angle = math.radians(amp * math.sin(2 * math.pi * (t / mh.CLIP_SECONDS + phase)))
                    a = to_blender(axis)
                    s = math.sin(angle / 2)
                    obj.rotation_quaternion = (math.cos(angle / 2), a[0] * s, a[1] * s, a[2] * s)
                    obj.keyframe_insert(data_path="rotation_quaternion", frame=frame)
                idle_track(obj, name + "Idle")
        for frame in times:
            animal.location = (0, 0, bounce(index, frame / FPS))
            animal.keyframe_insert(data_path="location", frame=frame)
        idle_track(animal, label + "Idle")
    bpy.context.scene.frame_set(0)  # the nodes rest in the clip's first pose
    path = os.path.join(ROOT, "assets", "models", "herds", "Scene%d.glb" % number)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_apply=True,
                              export_animations=True, export_nla_strips=True,
                              export_texcoords=False, export_yup=True, use_selection=False)
    steady_normals(path)
    return title, len(animals), sum(len(p) for _, p in animals), len(colours), triangles, path, colours


def build_setting(number, palette):
    """The ground and its decorations, SceneN_ground.glb; returns the background colour."""
    reset()
    nodes, colours, background = mh.setting(number, palette)
    collection = bpy.context.scene.collection
    cache = {}
    for name, slots in nodes:
        lo = [min(min(p[k] for p in g.positions) for g, _ in slots) for k in range(3)]
        hi = [max(max(p[k] for p in g.positions) for g, _ in slots) for k in range(3)]
        origin = tuple(round((lo[k] + hi[k]) / 2, 3) for k in range(3))
        collection.objects.link(part_object(name, slots, origin, colours, cache))
    path = os.path.join(ROOT, "assets", "models", "herds", "Scene%d_ground.glb" % number)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_apply=True,
                              export_animations=False, export_texcoords=False, export_yup=True,
                              use_selection=False)
    steady_normals(path)
    return background, sum(g.triangle_count() for _, slots in nodes for g, _ in slots)


def steady_normals(path):
    """Rewrites the vertex normals of the exported file from its own triangles, in
    order: Blender sums its smooth normals on several threads, so that their last
    bits change from run to run. Each vertex gets the area-weighted mean of the
    faces at its position within its mesh, so seams between materials stay smooth."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    json_length = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_length])
    binary = 20 + json_length + 8

    def view(accessor):
        a = doc["accessors"][accessor]
        v = doc["bufferViews"][a["bufferView"]]
        return binary + v.get("byteOffset", 0) + a.get("byteOffset", 0), a["count"], a["componentType"]

    for mesh in doc["meshes"]:
        prims = []
        sums = {}
        for prim in mesh["primitives"]:
            at, count, _ = view(prim["attributes"]["POSITION"])
            positions = [struct.unpack_from("<3f", data, at + 12 * i) for i in range(count)]
            at, n, kind = view(prim["indices"])
            fmt, size = {5121: ("B", 1), 5123: ("H", 2), 5125: ("I", 4)}[kind]
            indices = [struct.unpack_from("<" + fmt, data, at + size * i)[0] for i in range(n)]
            prims.append((prim, positions))
            for t in range(0, n, 3):
                a, b, c = (positions[indices[t + k]] for k in range(3))
                u = [b[k] - a[k] for k in range(3)]
                w = [c[k] - a[k] for k in range(3)]
                face = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
                for p in (a, b, c):
                    acc = sums.setdefault(p, [0.0, 0.0, 0.0])
                    for k in range(3):
                        acc[k] += face[k]
        for prim, positions in prims:
            at, count, _ = view(prim["attributes"]["NORMAL"])
            for i, p in enumerate(positions):
                old = struct.unpack_from("<3f", data, at + 12 * i)
                acc = sums.get(p, old)
                length = math.sqrt(sum(c * c for c in acc))
                normal = [c / length for c in acc] if length > 1e-12 else list(old)
                struct.pack_into("<3f", data, at + 12 * i, *normal)
    with open(path, "wb") as f:
        f.write(data)


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    numbers = [int(a) for a in argv] or [1] + sorted(mh.SCENES)
    mh.check_scenes([n for n in numbers if n != 1])
    os.makedirs(os.path.join(ROOT, "assets", "models", "herds"), exist_ok=True)
    if 1 in numbers:
        # The guide's scene keeps its model and hand-made screen; it gets a ground here.
        background, ground = build_setting(1, mh.scene1_palette())
        print("Scene1 ground: %d triangles, background %s (its screen's Backdrop)"
              % (ground, mh.hex_text(background)))
        numbers = [n for n in numbers if n != 1]
    for number in numbers:
        title, animals, parts, count, triangles, path, colours = build(number)
        background, ground = build_setting(number, colours)
        screen = os.path.join(ROOT, "assets", "screens", "Scene%d.json" % number)
        with open(screen, "w") as out:
            json.dump(mh.screen_json(number, title, background), out, indent=2)
            out.write("\n")
        print("Scene%d %s: %d animals, %d parts, %d colours, %d + %d triangles, %d bytes"
              % (number, title, animals, parts, count, triangles, ground, os.path.getsize(path)))


main()
