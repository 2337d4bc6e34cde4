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
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))  # this file is in tools/content/
sys.path.insert(0, HERE)
import make_herds as mh  # noqa: E402

FPS = 24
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


def part_object(name, slots, origin, colours, cache):
    """One mesh object for the part, its vertices relative to `origin`."""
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
        # Shared vertices (the rounded shapes) shade smooth; the boxes and
        # pyramids have vertices of their own per face and stay flat.
        polygon.use_smooth = True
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
            obj = part_object(name, slots, origin, colours, cache)
            triangles += sum(g.triangle_count() for g, _ in slots)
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
    return background, sum(g.triangle_count() for _, slots in nodes for g, _ in slots)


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
