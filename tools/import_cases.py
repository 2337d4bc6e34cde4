# Writes glTF files that exercise what real files carry, for tools/import_check.sh:
#   python3 tools/import_cases.py FOLDER && tools/import_check.sh FOLDER
# (skins, shared meshes, hundreds of parts, half a million triangles, uint8
# indices, a second UV set with KHR_texture_transform, alpha modes, cameras,
# lights, empty nodes, negative scale, several scenes or none, instancing and
# Basis Universal required or only used, parts hidden inside others, grains no
# tap can reach).
import json, struct, base64, math, os, sys
out = sys.argv[1] if len(sys.argv) > 1 else '.'
os.makedirs(out, exist_ok=True)

def cube(cx=0, cy=0, cz=0, s=0.5):
    P = []; I = []
    faces = [((1,0,0),(0,1,0),(0,0,1)),((-1,0,0),(0,0,1),(0,1,0)),((0,1,0),(0,0,1),(1,0,0)),
             ((0,-1,0),(1,0,0),(0,0,1)),((0,0,1),(1,0,0),(0,1,0)),((0,0,-1),(0,1,0),(1,0,0))]
    for n,u,v in faces:
        b = len(P)
        for a,c in ((-1,-1),(1,-1),(1,1),(-1,1)):
            P.append(tuple([cx,cy,cz][k] + s*(n[k] + a*u[k] + c*v[k]) for k in range(3)))
        I += [b,b+1,b+2,b,b+2,b+3]
    return P, I

def sphere(n):
    P=[];I=[]
    for i in range(n+1):
        t=math.pi*i/n
        for j in range(n+1):
            p=2*math.pi*j/n
            P.append((math.sin(t)*math.cos(p), math.cos(t), math.sin(t)*math.sin(p)))
    for i in range(n):
        for j in range(n):
            a=i*(n+1)+j; b=a+n+1
            I+=[a,b,a+1,a+1,b,b+1]
    return P,I

class G:
    def __init__(self):
        self.d = {"asset": {"version": "2.0", "generator": "gen.py"}, "scene": 0, "scenes": [{"nodes": []}],
                  "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": []}
        self.bin = bytearray()
    def view(self, data, target=None):
        while len(self.bin) % 4: self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target: v["target"] = target
        self.bin += data
        self.d["bufferViews"].append(v); return len(self.d["bufferViews"]) - 1
    def acc(self, vals, typ, ctype=5126, target=34962, minmax=False):
        n = {"SCALAR":1,"VEC2":2,"VEC3":3,"VEC4":4,"MAT4":16}[typ]
        fmt = {5126:'f',5125:'I',5123:'H',5121:'B'}[ctype]
        flat = [x for v in vals for x in (v if isinstance(v,(tuple,list)) else (v,))]
        a = {"bufferView": self.view(struct.pack('<%d%s' % (len(flat), fmt), *flat), target),
             "componentType": ctype, "count": len(vals), "type": typ}
        if minmax and typ == "VEC3":
            a["min"] = [min(v[k] for v in vals) for k in range(3)]; a["max"] = [max(v[k] for v in vals) for k in range(3)]
        self.d["accessors"].append(a); return len(self.d["accessors"]) - 1
    def mat(self, rgb, name=None, **extra):
        m = {"pbrMetallicRoughness": {"baseColorFactor": list(rgb) + [1.0]}}
        if name: m["name"] = name
        m.update(extra)
        self.d["materials"].append(m); return len(self.d["materials"]) - 1
    def mesh(self, P, I, mat=None, itype=5123, attrs=None, name=None):
        prim = {"attributes": {"POSITION": self.acc(P, "VEC3", minmax=True)}}
        if I is not None: prim["indices"] = self.acc(I, "SCALAR", itype, 34963)
        if mat is not None: prim["material"] = mat
        for k, v in (attrs or {}).items(): prim["attributes"][k] = v
        m = {"primitives": [prim]}
        if name: m["name"] = name
        self.d["meshes"].append(m); return len(self.d["meshes"]) - 1
    def node(self, root=True, **kw):
        self.d["nodes"].append(kw); i = len(self.d["nodes"]) - 1
        if root: self.d["scenes"][0]["nodes"].append(i)
        return i
    def write(self, name, glb=None):
        glb = name.endswith('.glb') if glb is None else glb
        for k in [k for k, v in self.d.items() if v == []]: del self.d[k]
        if glb:
            while len(self.bin) % 4: self.bin.append(0)
            self.d["buffers"] = [{"byteLength": len(self.bin)}]
            j = json.dumps(self.d).encode()
            while len(j) % 4: j += b' '
            body = struct.pack('<II', len(j), 0x4E4F534A) + j + struct.pack('<II', len(self.bin), 0x004E4942) + bytes(self.bin)
            data = b'glTF' + struct.pack('<II', 2, 12 + len(body)) + body
            open(os.path.join(out, name), 'wb').write(data)
        else:
            self.d["buffers"] = [{"byteLength": len(self.bin), "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(self.bin)).decode()}]
            open(os.path.join(out, name), 'w').write(json.dumps(self.d))

def colour(i, n):
    h = i / n * 6; c = 0.8; x = c * (1 - abs(h % 2 - 1))
    r, g, b = [(c,x,0),(x,c,0),(0,c,x),(0,x,c),(x,0,c),(c,0,x)][int(h) % 6]
    return (r + 0.1, g + 0.1, b + 0.1)

# Skinned: the node's own transform must be ignored, joints transformed.
g = G(); P, I = cube(0, 1, 0, 0.5)
j0 = g.acc([(0,0,0,0)] * len(P), "VEC4", 5121); w0 = g.acc([(1,0,0,0)] * len(P), "VEC4")
ibm = g.acc([(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1)], "MAT4", target=None)
m = g.mesh(P, I, g.mat((0.8, 0.1, 0.1), "Red"), attrs={"JOINTS_0": j0, "WEIGHTS_0": w0})
joint = g.node(name="Bone", translation=[0, 0, 0])
g.node(name="Skinned", mesh=m, skin=0, translation=[100, 50, 0], scale=[30, 30, 30])
g.d["skins"] = [{"joints": [joint], "inverseBindMatrices": ibm}]
g.node(name="Other", mesh=g.mesh(*cube(2, 0.5, 0, 0.5), g.mat((0.1, 0.6, 0.1), "Green")))
g.write("skinned_moved_node.gltf")

# Hundreds of parts, 30 colours, a mesh shared by several nodes.
g = G(); mats = [g.mat(colour(i, 30), "C%d" % i) for i in range(30)]
shared = g.mesh(*cube(0, 0, 0, 0.4), mats[0])
for i in range(300):
    x, z = i % 20, i // 20
    if i % 10 == 0:
        g.node(mesh=shared, translation=[x, 0, z])
    else:
        g.node(name="Part%d" % i, mesh=g.mesh(*cube(x, 0, z, 0.4), mats[i % 30]))
g.write("three_hundred_parts.glb")

# A large mesh: 500 000 triangles, uint32 indices, in two colours.
g = G(); P, I = sphere(500)
g.node(name="Ball", mesh=g.mesh(P, I, g.mat((0.2, 0.3, 0.9), "Blue"), itype=5125))
g.node(name="Stand", mesh=g.mesh(*cube(0, -1.3, 0, 0.4), g.mat((0.9, 0.6, 0.1), "Orange")))
g.write("half_million_triangles.glb")

# uint8 indices, TEXCOORD_1, KHR_texture_transform, alpha modes, cameras, lights,
# empty nodes, negative scale, two scenes with the second the default.
import zlib
def png_2x1(left, right):
    raw = b"\x00" + bytes(left) + bytes(right)
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png = png_2x1((200, 30, 30), (30, 30, 200))
g = G(); P, I = cube(0, 0.5, 0, 0.5)
uv0 = g.acc([(0, 0)] * len(P), "VEC2"); uv1 = g.acc([(0.75, 0.5)] * len(P), "VEC2")
g.d["images"] = [{"uri": "data:image/png;base64," + base64.b64encode(png).decode()}]
g.d["textures"] = [{"source": 0}]
tex = g.mat((1, 1, 1), "Textured", alphaMode="MASK", alphaCutoff=0.5)
g.d["materials"][tex]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0, "texCoord": 1}
m = g.mesh(P, I, tex, itype=5121, attrs={"TEXCOORD_0": uv0, "TEXCOORD_1": uv1})
g.d["extensionsUsed"] = ["KHR_texture_transform", "KHR_lights_punctual", "KHR_materials_sheen", "KHR_materials_variants"]
g.d["extensions"] = {"KHR_lights_punctual": {"lights": [{"type": "point"}]}}
g.d["cameras"] = [{"type": "perspective", "perspective": {"yfov": 0.8, "znear": 0.1}}]
blend = g.mat((0.1, 0.2, 0.8), "Glass", alphaMode="BLEND", extensions={"KHR_materials_sheen": {"sheenColorFactor": [1, 1, 1]}})
g.d["materials"][blend]["pbrMetallicRoughness"]["baseColorFactor"][3] = 0.3
g.d["scenes"] = [{"nodes": []}, {"nodes": []}]
a = g.node(root=False, name="Cube", mesh=m)
b = g.node(root=False, name="Mirrored", mesh=g.mesh(*cube(1.5, 0.5, 0, 0.5), blend), scale=[-1, 1, 1])
c = g.node(root=False, name="Camera", camera=0, translation=[0, 1, 5])
l = g.node(root=False, name="Light", extensions={"KHR_lights_punctual": {"light": 0}})
e = g.node(root=False, name="Empty", children=[a, b])
g.d["scenes"][1]["nodes"] = [e, c, l]
g.d["scenes"][0]["nodes"] = [c]
g.d["scene"] = 1
g.write("features_second_scene.gltf")

# No scene at all: the roots are the nodes that are nobody's child.
g = G(); g.d.pop("scene"); g.d["scenes"] = []
a = g.node(root=False, name="Leg", mesh=g.mesh(*cube(0, 0, 0, 0.5), g.mat((0.5, 0.2, 0.1), "Brown")), translation=[0, 5, 0])
g.node(root=False, name="Body", children=[a], translation=[0, 10, 0], mesh=g.mesh(*cube(0, 0, 0, 1), g.mat((0.1, 0.5, 0.5), "Teal")))
g.write("no_scene.gltf")

# Instancing and basisu, required (refused naming it) and used only (the node itself / the factor).
for req in (True, False):
    g = G(); m = g.mesh(*cube(0, 0.5, 0, 0.5), g.mat((0.7, 0.2, 0.5), "Pink"))
    t = g.acc([(0, 0, 0), (2, 0, 0)], "VEC3", target=None)
    g.node(name="Many", mesh=m, extensions={"EXT_mesh_gpu_instancing": {"attributes": {"TRANSLATION": t}}})
    g.d["extensionsUsed"] = ["EXT_mesh_gpu_instancing", "KHR_texture_basisu"]
    g.d["images"] = [{"uri": "missing.ktx2", "mimeType": "image/ktx2"}]
    g.d["textures"] = [{"extensions": {"KHR_texture_basisu": {"source": 0}}}]
    g.d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    if req: g.d["extensionsRequired"] = ["EXT_mesh_gpu_instancing"]
    g.write("instancing_%s.gltf" % ("required" if req else "used"))
g = G(); m = g.mesh(*cube(0, 0.5, 0, 0.5), g.mat((0.7, 0.2, 0.5), "Pink"))
g.node(name="Box", mesh=m)
g.d["extensionsUsed"] = ["KHR_texture_basisu"]; g.d["extensionsRequired"] = ["KHR_texture_basisu"]
g.write("basisu_required.gltf")

# A part hidden inside another of another colour (reached once the outer is painted)
# and one of the same colour hidden inside (never reached: merged into it).
g = G(); outer = g.mat((0.8, 0.7, 0.1), "Yellow"); inner = g.mat((0.1, 0.1, 0.7), "Blue")
g.node(name="Shell", mesh=g.mesh(*cube(0, 1, 0, 1), outer))
g.node(name="Core", mesh=g.mesh(*cube(0, 1, 0, 0.3), inner))
g.node(name="Seed", mesh=g.mesh(*cube(0, 1, 0.5, 0.1), outer))
g.node(name="Tail", mesh=g.mesh(*cube(2, 0.5, 0, 0.4), inner))
g.write("hidden_inside.gltf")

# Grains: a triangle too small for any ray (but not of zero area), one in a colour
# a reachable part has (merged into it), one in a colour of its own (left out).
g = G(); red = g.mat((0.8, 0.1, 0.1), "Red"); green = g.mat((0.1, 0.6, 0.1), "Green"); violet = g.mat((0.5, 0.1, 0.7), "Violet")
g.node(name="Body", mesh=g.mesh(*cube(0, 1, 0, 1), red))
g.node(name="Leaf", mesh=g.mesh(*cube(2.5, 0.5, 0, 0.5), green))
tiny = [(0, 2.5, 0), (3e-7, 2.5, 0), (0, 2.5 + 3e-7, 0)]
g.node(name="Grain", mesh=g.mesh(tiny, [0, 1, 2], red))
g.node(name="Dust", mesh=g.mesh([(2.5, 1.5, 0), (2.5 + 3e-7, 1.5, 0), (2.5, 1.5 + 3e-7, 0)], [0, 1, 2], violet))
g.write("grains.gltf")
