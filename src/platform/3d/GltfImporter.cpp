/*
 * Turns glTF bytes into left-handed model data and builds scene objects from that data. Parse is
 * the parser handed to the model cache: it reads the file and calls Convert, which takes
 * materials, meshes and nodes in that order, checks the node tree, poses skinned meshes and lastly
 * converts the animations. References are checked during conversion and faults thrown as
 * ContentError, which lets later steps index without checking again; Parse puts the asset path in
 * front of the message. Import loads the data through the cache, creates the objects parents
 * first, and then points animation channels at the objects made for their nodes.
 */
#include "platform/3d/GltfImporter.h"

#include "platform/3d/Animation.h"
#include "platform/3d/Collider.h"
#include "platform/3d/GltfModel.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/3d/GltfReader.h"
#include "platform/3d/Material.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

namespace ph {

namespace {

using NodeData = GltfModel::NodeData;
using MeshData = GltfModel::MeshData;
using ChannelData = GltfModel::ChannelData;
using ClipData = GltfModel::ClipData;

// Error of a model's content; the caller prefixes the asset path.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// [SECTION] Handedness: glTF is right-handed, the engine left-handed (x mirrored)

Vec3 MirrorPoint(const Vec3& v) {
    // Mirroring twice gives the point back, which PoseSkins relies on to go from the engine's
    // frame to the file's and back.
    return Vec3(-v.x, v.y, v.z);
}
Quat MirrorRotation(const Quat& q) {
    // Mirroring x keeps a turn about x and reverses turns about y and z. A quarter turn about y
    // that took +z to +x takes +z to -x afterwards, which is the same turn with y negated.
    return Quat(q.w, q.x, -q.y, -q.z);
}

// [SECTION] Accessors

struct AccessorView {
    // Points into the model's buffer and owns nothing, so a view must not outlive the model it was
    // made from.
    const unsigned char* data = nullptr;
    // Bytes from the start of one element to the start of the next; larger than an element when
    // attributes are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Follows accessor, buffer view and buffer, and proves that all `count` elements lie inside the
// bytes present. The readers below do no range checks of their own and depend on this one.
AccessorView View(const tinygltf::Model& model, int index, const std::string& what) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        throw ContentError(what + ": accessor " + std::to_string(index) + " does not exist");
    }
    const tinygltf::Accessor& accessor = model.accessors[index];
    std::string name = what + " (accessor " + std::to_string(index) + ")";
    // The reader writes sparse accessors and those without a view out in full.
    if (accessor.sparse.isSparse || accessor.bufferView < 0 ||
        accessor.bufferView >= static_cast<int>(model.bufferViews.size())) {
        throw ContentError(name + ": no buffer view");
    }
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
        throw ContentError(name + ": its buffer view names no buffer");
    }
    const tinygltf::Buffer& buffer = model.buffers[view.buffer];
    int componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    if (componentSize <= 0 || components <= 0) {
        throw ContentError(name + ": unknown component or element type");
    }
    std::size_t element = static_cast<std::size_t>(componentSize) * components;
    // A stride of 0 in the file means tightly packed elements.
    std::size_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) {
        throw ContentError(name + ": byte stride smaller than an element");
    }
    // The view's stated end may lie beyond the bytes that were really loaded, so the smaller of
    // the two limits counts.
    std::size_t end = std::min(view.byteOffset + view.byteLength, buffer.data.size());
    std::size_t start = view.byteOffset + accessor.byteOffset;
    // The last element needs only its own size, not a full stride. Three elements of 12 bytes at
    // stride 12 fit in 36 bytes, as 2 > (36 - 12) / 12 = 2 is false; with 35 bytes the quotient is
    // 1 and the accessor is refused. Dividing avoids the overflow that count * stride could have
    // with a huge count, and testing start and the element size first keeps the unsigned
    // subtractions from wrapping.
    if (accessor.count > 0 && (start > end || (end - start < element) ||
                               (accessor.count - 1) > (end - start - element) / stride)) {
        throw ContentError(name + ": reads past the end of its buffer (truncated file?)");
    }
    AccessorView out;
    out.data = buffer.data.data() + start;
    out.stride = stride;
    out.count = accessor.count;
    out.componentType = accessor.componentType;
    out.components = components;
    out.normalized = accessor.normalized;
    return out;
}

// Copies the bytes instead of casting the pointer, because a value in a buffer need not be aligned
// for its type.
template <class T> T Load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// One number of an element as a float. Normalized integers are scaled to 0..1, or to -1..1 when
// signed; others keep their value. The caller must keep `element` and `component` within the view.
float Component(const AccessorView& v, std::size_t element, int component) {
    const unsigned char* p =
        v.data + element * v.stride +
        component * tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(v.componentType));
    switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return Load<float>(p);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        float c = Load<std::int8_t>(p);
        // The signed range has one more value below zero than above: -128 / 127 is about -1.008,
        // so it is clamped to -1.
        return v.normalized ? std::max(c / 127.0f, -1.0f) : c;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        float c = Load<std::uint8_t>(p);
        return v.normalized ? c / 255.0f : c;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        float c = Load<std::int16_t>(p);
        // As for signed bytes, -32768 / 32767 falls just below -1 and is clamped.
        return v.normalized ? std::max(c / 32767.0f, -1.0f) : c;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        float c = Load<std::uint16_t>(p);
        return v.normalized ? c / 65535.0f : c;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        // A float holds whole numbers exactly only up to 2^24, so larger values are rounded here.
        // ReadIndices therefore loads integers itself instead of coming through this function.
        return static_cast<float>(Load<std::uint32_t>(p));
    default:
        return static_cast<float>(Load<std::int32_t>(p));
    }
}

// The view of an accessor of `components` numbers per element.
AccessorView VectorView(const tinygltf::Model& model, int index, int components,
                        const std::string& what) {
    AccessorView v = View(model, index, what);
    // The loops that follow read a fixed number of components, so another element type, such as
    // VEC2 where VEC3 is due, has to stop here.
    if (v.components != components) {
        throw ContentError(what + ": expected " + std::to_string(components) +
                           " components per element, found " + std::to_string(v.components));
    }
    return v;
}

// Calls f(i, element) for each element of a three-component view.
template <class F> void ForEachVec3(const AccessorView& v, F&& f) {
    // Plain floats are copied twelve bytes at a time, without choosing a component type for each
    // number. The view must have three components, as VectorView(…, 3, …) ensures, or the copy
    // would run past the element.
    if (v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        for (std::size_t i = 0; i < v.count; ++i) {
            float xyz[3];
            std::memcpy(xyz, v.data + i * v.stride, sizeof xyz);
            f(i, Vec3(xyz[0], xyz[1], xyz[2]));
        }
        return;
    }
    for (std::size_t i = 0; i < v.count; ++i) {
        f(i, Vec3(Component(v, i, 0), Component(v, i, 1), Component(v, i, 2)));
    }
}

// Elements of `components` floats each (missing components read 0).
std::vector<Vec4> ReadVectors(const tinygltf::Model& model, int index, int components,
                              const std::string& what) {
    AccessorView v = VectorView(model, index, components, what);
    // Vec4 serves for every width: key times use x alone, and three-component values leave w at 0.
    std::vector<Vec4> out(v.count, Vec4(0));
    for (std::size_t i = 0; i < v.count; ++i) {
        for (int c = 0; c < components; ++c) {
            out[i][c] = Component(v, i, c);
        }
    }
    return out;
}

// Reads each index in its own integer type, so that 32-bit indices stay exact. The values are not
// compared with a vertex count here; ConvertMesh does that.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& model, int index,
                                       const std::string& what) {
    AccessorView v = View(model, index, what);
    if (v.components != 1 || (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                              v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                              v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
        throw ContentError(what + ": indices must be unsigned integer scalars");
    }
    std::vector<std::uint32_t> out(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            out[i] = Load<std::uint8_t>(p);
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            out[i] = Load<std::uint16_t>(p);
            break;
        default:
            out[i] = Load<std::uint32_t>(p);
            break;
        }
    }
    return out;
}

// [SECTION] Conversion of the parsed file

const char* ModeName(int mode) {
    // Names the modes for messages about skipped primitives. Plain triangles have no entry because
    // ConvertMesh asks only about points and lines.
    switch (mode) {
    case TINYGLTF_MODE_POINTS:
        return "points";
    case TINYGLTF_MODE_LINE:
        return "lines";
    case TINYGLTF_MODE_LINE_LOOP:
        return "line loop";
    case TINYGLTF_MODE_LINE_STRIP:
        return "line strip";
    case TINYGLTF_MODE_TRIANGLE_STRIP:
        return "triangle strip";
    case TINYGLTF_MODE_TRIANGLE_FAN:
        return "triangle fan";
    default:
        return "unknown";
    }
}

// Gives one material for each of the file's, at the same index, so that a primitive's material
// number can be used directly on the result.
std::vector<Material> ConvertMaterials(const tinygltf::Model& model) {
    std::vector<Material> materials;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const tinygltf::Material& source = model.materials[i];
        Material m(source.name.empty() ? "Material" + std::to_string(i) : source.name);
        const auto& pbr = source.pbrMetallicRoughness;
        const std::vector<double>& c = pbr.baseColorFactor;
        // A factor that does not have four numbers leaves the colour that Material starts with.
        if (c.size() == 4) {
            m.color = Color{static_cast<float>(c[0]), static_cast<float>(c[1]),
                            static_cast<float>(c[2]), static_cast<float>(c[3])};
        }
        // The specular-glossiness model's diffuse colour stands for the base colour.
        if (auto sg = source.extensions.find("KHR_materials_pbrSpecularGlossiness");
            sg != source.extensions.end() && sg->second.IsObject()) {
            // A diffuse factor of four numbers replaces the base colour. Without one, the base
            // colour survives only if it has four numbers and comes with a base colour texture;
            // otherwise the colour becomes white.
            const tinygltf::Value& diffuse = sg->second.Get("diffuseFactor");
            if (diffuse.IsArray() && diffuse.ArrayLen() == 4) {
                float d[4];
                for (int k = 0; k < 4; ++k) {
                    d[k] = static_cast<float>(diffuse.Get(k).GetNumberAsDouble());
                }
                m.color = Color{d[0], d[1], d[2], d[3]};
            } else if (c.size() != 4 || pbr.baseColorTexture.index < 0) {
                m.color = Color::White(); // the extension's default diffuse factor
            }
        }
        m.SetFloat("metallic", static_cast<float>(pbr.metallicFactor));
        m.SetFloat("roughness", static_cast<float>(pbr.roughnessFactor));
        materials.push_back(std::move(m));
    }
    return materials;
}

// Joins the primitives of one glTF mesh into a single Mesh with one submesh per triangle
// primitive. data.materials grows in step with mesh.submeshes, so entry i of one belongs to entry
// i of the other, and an empty material list tells Convert and Import that there is nothing to
// draw.
MeshData ConvertMesh(const tinygltf::Model& model, int meshIndex,
                     const std::vector<Material>& materials) {
    const tinygltf::Mesh& source = model.meshes[meshIndex];
    MeshData data;
    data.mesh = std::make_shared<Mesh>();
    Mesh& mesh = *data.mesh;
    mesh.name = source.name.empty() ? "Mesh" + std::to_string(meshIndex) : source.name;
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = source.primitives[p];
        std::string what = "mesh '" + mesh.name + "' primitive " + std::to_string(p);
        // tinygltf leaves the mode at -1 when the file names none, and glTF's default is
        // triangles.
        int mode = primitive.mode == -1 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            // Points and line modes are valid glTF and merely noted as skipped, while a number
            // outside the range, such as 7, makes the whole model fail.
            if (mode < TINYGLTF_MODE_POINTS || mode > TINYGLTF_MODE_TRIANGLE_FAN) {
                throw ContentError(what + ": mode " + std::to_string(primitive.mode) +
                                   " is not a glTF primitive mode");
            }
            data.skipped.push_back(what + ": " + ModeName(mode));
            continue; // points and lines have no faces to paint
        }
        auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) {
            throw ContentError(what + ": no POSITION attribute");
        }
        // Straight into the mesh: positions and normals mirrored as they are
        // read, the indices offset to the primitive's first vertex and their
        // winding turned back.
        auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        // The positions go through a list of their own first, because morph targets must be added
        // before the points are checked, mirrored and appended.
        AccessorView positions = VectorView(model, position->second, 3, what + " POSITION");
        std::vector<Vec3> points;
        points.reserve(positions.count);
        ForEachVec3(positions, [&](std::size_t, const Vec3& v) { points.push_back(v); });
        // Morph targets at the mesh's default weights.
        for (std::size_t t = 0; t < primitive.targets.size() && t < source.weights.size(); ++t) {
            auto delta = primitive.targets[t].find("POSITION");
            float weight = static_cast<float>(source.weights[t]);
            // Targets without positions or with weight 0 change nothing, so their accessors are
            // not even looked at.
            if (delta == primitive.targets[t].end() || weight == 0.0f) {
                continue;
            }
            AccessorView deltas =
                VectorView(model, delta->second, 3, what + " morph target " + std::to_string(t));
            // The lambda below writes points[k] for each delta, so a longer target would write
            // past the end.
            if (deltas.count != points.size()) {
                throw ContentError(what + ": morph target " + std::to_string(t) +
                                   " and POSITION counts differ");
            }
            // The sum is made in the file's frame and mirrored afterwards: x = 1 with a delta of 2
            // at weight 0.5 gives 2, stored as -2.
            ForEachVec3(deltas, [&](std::size_t k, const Vec3& d) { points[k] += weight * d; });
        }
        mesh.vertices.reserve(base + points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Vec3& v = points[k];
            // Checked after the morph targets, so a sum that overflowed to infinity is caught as
            // well as a bad number in the file.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                throw ContentError(what + ": vertex " + std::to_string(k) +
                                   " is not a finite position");
            }
            mesh.vertices.push_back(MirrorPoint(v));
        }
        auto joints = primitive.attributes.find("JOINTS_0");
        auto weights = primitive.attributes.find("WEIGHTS_0");
        if (joints != primitive.attributes.end() && weights != primitive.attributes.end()) {
            std::vector<Vec4> j = ReadVectors(model, joints->second, 4, what + " JOINTS_0");
            std::vector<Vec4> w = ReadVectors(model, weights->second, 4, what + " WEIGHTS_0");
            // Skin data whose counts differ from the positions is ignored, and the primitive keeps
            // its unposed shape.
            if (j.size() == points.size() && w.size() == points.size()) {
                // Earlier primitives may have had no skin data. Filling up to `base` keeps both
                // lists indexed by mesh vertex: after 100 unskinned vertices, 50 skinned ones land
                // at 100 to 149. The zero weights make PoseSkins leave the first 100 in place.
                // Lists never exceed `base` here, so nothing is cut off.
                data.joints.resize(base, Vec4(0));
                data.weights.resize(base, Vec4(0));
                data.joints.insert(data.joints.end(), j.begin(), j.end());
                data.weights.insert(data.weights.end(), w.begin(), w.end());
            }
        }
        std::size_t vertexCount = positions.count;
        bool hasNormals = false;
        if (auto normal = primitive.attributes.find("NORMAL");
            normal != primitive.attributes.end()) {
            AccessorView normals = VectorView(model, normal->second, 3, what + " NORMAL");
            if (normals.count != vertexCount) {
                throw ContentError(what + ": NORMAL and POSITION counts differ");
            }
            hasNormals = true;
            mesh.normals.reserve(base + vertexCount);
            ForEachVec3(normals, [&](std::size_t, const Vec3& n) {
                // A normal mirrors just as a point does, as the inverse transpose of this
                // reflection is the reflection itself.
                Vec3 m = MirrorPoint(n);
                float length = glm::length(m);
                // A zero or not-a-number length fails the comparison and gets an upward normal, so
                // no division by zero reaches the mesh.
                mesh.normals.push_back(length > 0.0f ? m / length : Vec3(0, 1, 0));
            });
        }
        std::vector<std::uint32_t> triangles;
        if (primitive.indices >= 0) {
            triangles = ReadIndices(model, primitive.indices, what + " indices");
        } else {
            // Without an index list the vertices are used in order, 0, 1, 2 and so on, and the
            // steps below need no second path.
            triangles.resize(vertexCount);
            for (std::size_t i = 0; i < triangles.size(); ++i) {
                triangles[i] = static_cast<std::uint32_t>(i);
            }
        }
        if (mode != TINYGLTF_MODE_TRIANGLES) {
            // Strips and fans as separate triangles, each counter-clockwise.
            std::vector<std::uint32_t> list;
            // Writing the bound as i + 2 < size also covers lists of fewer than three indices,
            // where size - 2 would wrap around. They give no triangles.
            for (std::size_t i = 0; i + 2 < triangles.size(); ++i) {
                if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
                    // A fan 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3): the first corner is shared by
                    // all its triangles.
                    list.insert(list.end(), {triangles[0], triangles[i + 1], triangles[i + 2]});
                } else if (i % 2 == 0) {
                    list.insert(list.end(), {triangles[i], triangles[i + 1], triangles[i + 2]});
                } else {
                    // Each odd triangle of a strip runs the other way round, so its first two
                    // corners are exchanged: the strip 0 1 2 3 becomes (0, 1, 2) and (2, 1, 3).
                    list.insert(list.end(), {triangles[i + 1], triangles[i], triangles[i + 2]});
                }
            }
            triangles = std::move(list);
        }
        // The loops below step by three and touch i + 2, so a leftover index would be read past
        // the end.
        if (triangles.size() % 3 != 0) {
            throw ContentError(what + ": " + std::to_string(triangles.size()) +
                               " indices do not make whole triangles");
        }
        // Compared with this primitive's own vertex count and before the offset is added.
        // Afterwards a bad index could fall on a vertex of another primitive and go unnoticed.
        for (std::uint32_t index : triangles) {
            if (index >= vertexCount) {
                throw ContentError(what + ": index " + std::to_string(index) +
                                   " is past the last vertex (" + std::to_string(vertexCount) +
                                   " vertices)");
            }
        }
        for (std::size_t i = 0; i < triangles.size(); i += 3) {
            // Mirroring turns the winding over; swapping two corners turns it back.
            std::swap(triangles[i + 1], triangles[i + 2]);
        }
        if (!hasNormals) {
            // This primitive's own normals, from its triangles alone.
            Mesh piece;
            // The piece holds only this primitive's vertices, counted from 0. This must therefore
            // happen before `base` is added to the indices, and after the winding was turned back,
            // since the direction of the normals follows from the corner order.
            piece.vertices.assign(mesh.vertices.begin() + base, mesh.vertices.end());
            piece.submeshes = {triangles};
            piece.RecalculateNormals();
            mesh.normals.insert(mesh.normals.end(), piece.normals.begin(), piece.normals.end());
        }
        // From primitive numbering to mesh numbering: with base 100 the triangle (0, 2, 1) becomes
        // (100, 102, 101).
        if (base > 0) {
            for (std::uint32_t& index : triangles) {
                index += base;
            }
        }
        mesh.submeshes.push_back(std::move(triangles));

        // A negative number means that the primitive names no material; it then gets one called
        // Default.
        if (primitive.material >= static_cast<int>(materials.size())) {
            throw ContentError(what + ": material " + std::to_string(primitive.material) +
                               " does not exist");
        }
        data.materials.push_back(primitive.material >= 0 ? materials[primitive.material]
                                                         : Material("Default"));
    }
    // Called once, after the last direct write to the mesh's arrays.
    mesh.MarkChanged();
    return data;
}

// Converts one node's placement into translation, rotation and scale, whether the file gives a
// matrix or separate parts, and checks its mesh and child numbers. Parts the file leaves out keep
// the defaults of NodeData.
NodeData ConvertNode(const tinygltf::Model& model, int index) {
    const tinygltf::Node& source = model.nodes[index];
    NodeData node;
    node.name = source.name.empty() ? "Node" + std::to_string(index) : source.name;
    std::string what = "node '" + node.name + "'";
    if (source.matrix.size() == 16) {
        Mat4 m;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // glTF lists a matrix column by column and GLM indexes columns first, so number 12
                // lands in m[3][0], the x translation.
                m[c][r] = static_cast<float>(source.matrix[c * 4 + r]);
            }
        }
        // Mirror both sides: S M S with S = diag(-1, 1, 1, 1).
        Mat4 s(1.0f);
        s[0][0] = -1.0f;
        // The product negates the entries that lie in the first row or the first column but not in
        // both, which includes the x translation.
        m = s * m * s;
        node.translation = Vec3(m[3]);
        Vec3 axes[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
        // The column lengths are the scale. Translation, rotation and scale cannot express shear,
        // so a sheared matrix is not reproduced exactly.
        node.scale = Vec3(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
        // Lengths are never negative, so a reflection has to be put back by hand, and x is the
        // axis chosen. Columns (-1, 0, 0), (0, 1, 0), (0, 0, 1) give scale (-1, 1, 1), and
        // dividing by it leaves the identity, a proper rotation that quat_cast can take.
        if (glm::determinant(glm::mat3(m)) < 0.0f) {
            node.scale.x = -node.scale.x;
        }
        // An axis scaled to zero has no direction left and would divide by zero, so the rotation
        // then keeps its default.
        if (node.scale.x != 0.0f && node.scale.y != 0.0f && node.scale.z != 0.0f) {
            glm::mat3 basis(axes[0] / node.scale.x, axes[1] / node.scale.y, axes[2] / node.scale.z);
            node.rotation = glm::normalize(glm::quat_cast(basis));
        }
    } else if (!source.matrix.empty()) {
        throw ContentError(what + ": a matrix needs 16 numbers");
    } else {
        if (source.translation.size() == 3) {
            node.translation = MirrorPoint(
                Vec3(source.translation[0], source.translation[1], source.translation[2]));
        }
        if (source.rotation.size() == 4) {
            // The file stores x, y, z, w, while the constructor takes w first.
            Quat q(static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                   static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2]));
            float length = glm::length(q);
            // A quaternion of length 0 describes no rotation and becomes the identity; others are
            // brought to unit length before mirroring.
            node.rotation = length > 0.0f ? MirrorRotation(q / length) : Quat(1, 0, 0, 0);
        }
        if (source.scale.size() == 3) {
            // Scale is not mirrored: flipping x before and after a scaling along the axes cancels
            // out.
            node.scale = Vec3(source.scale[0], source.scale[1], source.scale[2]);
        }
    }
    // Only too large a number is an error. A negative one means that the node has no mesh and is
    // kept as it is.
    if (source.mesh >= static_cast<int>(model.meshes.size())) {
        throw ContentError(what + ": mesh " + std::to_string(source.mesh) + " does not exist");
    }
    node.mesh = source.mesh;
    // A skin counts only together with a mesh. Import relies on this flag to decide where the
    // node's mesh hangs.
    node.skinned = source.mesh >= 0 && source.skin >= 0;
    // Later steps use the child numbers as indices into lists with one entry per node, without
    // looking at them again.
    for (int child : source.children) {
        if (child < 0 || child >= static_cast<int>(model.nodes.size())) {
            throw ContentError(what + ": child node " + std::to_string(child) + " does not exist");
        }
        node.children.push_back(child);
    }
    return node;
}

// Converts the channels that move, turn or scale a node and checks their keys. Channels still name
// nodes by number, since the data is shared between imports; Import replaces the numbers by
// objects.
ClipData ConvertAnimation(const tinygltf::Model& model, int index) {
    const tinygltf::Animation& source = model.animations[index];
    ClipData clip;
    clip.name = source.name.empty() ? "Animation" + std::to_string(index) : source.name;
    for (std::size_t c = 0; c < source.channels.size(); ++c) {
        const tinygltf::AnimationChannel& channel = source.channels[c];
        std::string what = "animation '" + clip.name + "' channel " + std::to_string(c);
        ChannelData out;
        if (channel.target_path == "translation") {
            out.path = AnimationPath::Translation;
        } else if (channel.target_path == "rotation") {
            out.path = AnimationPath::Rotation;
        } else if (channel.target_path == "scale") {
            out.path = AnimationPath::Scale;
        } else {
            continue; // morph weights and extension paths are not played
        }
        // A channel without a target node moves nothing here and is dropped without an error.
        if (channel.target_node < 0) {
            continue;
        }
        if (channel.target_node >= static_cast<int>(model.nodes.size())) {
            throw ContentError(what + ": target node " + std::to_string(channel.target_node) +
                               " does not exist");
        }
        if (channel.sampler < 0 || channel.sampler >= static_cast<int>(source.samplers.size())) {
            throw ContentError(what + ": sampler " + std::to_string(channel.sampler) +
                               " does not exist");
        }
        const tinygltf::AnimationSampler& sampler = source.samplers[channel.sampler];
        // Linear is what glTF means when the sampler names no interpolation.
        if (sampler.interpolation.empty() || sampler.interpolation == "LINEAR") {
            out.interpolation = AnimationInterpolation::Linear;
        } else if (sampler.interpolation == "STEP") {
            out.interpolation = AnimationInterpolation::Step;
        } else if (sampler.interpolation == "CUBICSPLINE") {
            out.interpolation = AnimationInterpolation::CubicSpline;
        } else {
            throw ContentError(what + ": unknown interpolation '" + sampler.interpolation + "'");
        }
        out.node = channel.target_node;
        for (const Vec4& t : ReadVectors(model, sampler.input, 1, what + " key times")) {
            out.times.push_back(t.x);
        }
        for (std::size_t k = 1; k < out.times.size(); ++k) {
            // Equal neighbouring times are accepted. The test is written as a negation so that a
            // not-a-number time, for which each comparison is false, is refused too.
            if (!(out.times[k] >= out.times[k - 1])) {
                throw ContentError(what + ": key times are not ascending");
            }
        }
        int components = out.path == AnimationPath::Rotation ? 4 : 3;
        out.values = ReadVectors(model, sampler.output, components, what + " values");
        // A cubic spline stores three entries per key: incoming tangent, value and outgoing
        // tangent. Four keys thus need 12 values, where linear or stepped keys need 4.
        std::size_t perKey = out.interpolation == AnimationInterpolation::CubicSpline ? 3 : 1;
        if (out.values.size() != out.times.size() * perKey) {
            throw ContentError(what + ": " + std::to_string(out.values.size()) + " values for " +
                               std::to_string(out.times.size()) + " keys");
        }
        // The same mirroring as for a node's own placement, so animated and resting poses agree.
        // Here the quaternion is in the file's x, y, z, w order. Spline tangents are mirrored like
        // the values, and scales stay as they are.
        for (Vec4& v : out.values) {
            if (out.path == AnimationPath::Rotation) {
                v = Vec4(v.x, -v.y, -v.z, v.w);
            } else if (out.path == AnimationPath::Translation) {
                v.x = -v.x;
            }
        }
        if (!out.times.empty()) {
            // The clip lasts until the latest final key of its channels: channels ending at 1.5
            // and 2 give 2.
            clip.duration = std::max(clip.duration, out.times.back());
        }
        clip.channels.push_back(std::move(out));
    }
    return clip;
}

// [SECTION] Skins: a skinned mesh at the pose its joints have in the file

// Each skinned node gets its mesh as the joints pose it, in the scene's frame
// (so the node itself is drawn untransformed): each vertex moved by the
// weighted sum of its joints' world transform times their inverse bind
// matrix, as a viewer shows the model before any animation. A vertex without
// weights keeps its place.
void PoseSkins(const tinygltf::Model& model, GltfModel& data) {
    // Built from the child lists because glTF nodes do not name their parent; -1 marks a node
    // without one.
    std::vector<int> parentOf(model.nodes.size(), -1);
    for (std::size_t n = 0; n < data.nodes.size(); ++n) {
        for (int child : data.nodes[n].children) {
            parentOf[child] = static_cast<int>(n);
        }
    }
    // World matrices are kept once computed, so joints that share ancestors do not multiply the
    // same chain again.
    std::vector<Mat4> world(model.nodes.size());
    std::vector<bool> known(model.nodes.size(), false);
    auto worldOf = [&](int node) {
        std::vector<int> chain;
        // Climbs until it meets a root or a node already known. The limit on the chain's length
        // ends the climb in a loop of nodes: the tree check in Convert only visits what the roots
        // reach, while a joint may lie elsewhere.
        for (int n = node; n >= 0 && !known[n] && chain.size() <= model.nodes.size();
             n = parentOf[n]) {
            chain.push_back(n);
        }
        // Goes back down from the topmost node, so each parent's matrix is ready before its
        // child's. For joint 5 under 3 under 1 the chain is 5, 3, 1 and the matrices are made for
        // 1, 3, 5.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            int parent = parentOf[*it];
            // Uses the file's own nodes, not the converted ones, so these matrices are in the
            // right-handed frame, like the inverse bind matrices.
            world[*it] = (parent >= 0 && known[parent] ? world[parent] : Mat4(1.0f)) *
                         GltfReader::NodeMatrix(model.nodes[*it]);
            known[*it] = true;
        }
        return world[node];
    };
    for (std::size_t n = 0; n < data.nodes.size(); ++n) {
        NodeData& node = data.nodes[n];
        int skinIndex = model.nodes[n].skin;
        // A mesh for which no primitive supplied usable joints and weights cannot be posed and
        // stays as converted.
        if (!node.skinned || skinIndex >= static_cast<int>(model.skins.size()) ||
            data.meshes[node.mesh].weights.empty()) {
            continue;
        }
        const tinygltf::Skin& skin = model.skins[skinIndex];
        std::string what = "skin " + std::to_string(skinIndex);
        std::vector<Mat4> joints;
        AccessorView inverse;
        if (skin.inverseBindMatrices >= 0) {
            inverse =
                VectorView(model, skin.inverseBindMatrices, 16, what + " inverseBindMatrices");
        }
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            int joint = skin.joints[j];
            if (joint < 0 || joint >= static_cast<int>(model.nodes.size())) {
                throw ContentError(what + ": joint node " + std::to_string(joint) +
                                   " does not exist");
            }
            // Joints beyond the end of the inverse bind matrices, or all of them when the skin has
            // none and `inverse.count` is still 0, use the identity.
            Mat4 bind(1.0f);
            if (j < inverse.count) {
                for (int c = 0; c < 16; ++c) {
                    // The sixteen numbers come column by column: number 12 goes to bind[3][0], the
                    // x translation.
                    bind[c / 4][c % 4] = Component(inverse, j, c);
                }
            }
            // Kept in the order of the skin's joint list, because JOINTS_0 holds positions in that
            // list and not node numbers.
            joints.push_back(worldOf(joint) * bind);
        }
        const MeshData& source = data.meshes[node.mesh];
        MeshData posed = source;
        // Copying MeshData copies only the pointer to the mesh. A new Mesh is needed because other
        // nodes may use the same source mesh with another skin or none.
        posed.mesh = std::make_shared<Mesh>();
        Mesh& mesh = *posed.mesh;
        mesh.name = source.mesh->name;
        mesh.vertices = source.mesh->vertices;
        mesh.normals = source.mesh->normals;
        mesh.submeshes = source.mesh->submeshes;
        // The weights can be fewer than the vertices when the last primitives have no skin data;
        // those vertices keep their place.
        for (std::size_t v = 0; v < mesh.vertices.size() && v < source.weights.size(); ++v) {
            Mat4 m(0.0f);
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                float w = source.weights[v][k];
                auto j = static_cast<std::size_t>(source.joints[v][k]);
                // Joint numbers past the end of the skin's list are left out, and the division by
                // `total` makes up for their share.
                if (w > 0 && j < joints.size()) {
                    m += w * joints[j];
                    total += w;
                }
            }
            // With no usable weight the matrix is still zero and would pull the vertex to the
            // origin.
            if (!(total > 0)) {
                continue;
            }
            // Makes the weights add up to 1: with 0.5 and 0.25 usable, the sum is divided by 0.75,
            // giving two thirds and one third.
            m /= total;
            // The stored vertex is already mirrored while the matrix belongs to the file's frame,
            // so the point is mirrored back, moved, and mirrored again.
            mesh.vertices[v] = MirrorPoint(Vec3(m * Vec4(MirrorPoint(mesh.vertices[v]), 1)));
            if (v < mesh.normals.size()) {
                Vec3 n = MirrorPoint(glm::mat3(m) * MirrorPoint(mesh.normals[v]));
                float length = glm::length(n);
                mesh.normals[v] = length > 0 ? n / length : Vec3(0, 1, 0);
            }
        }
        mesh.MarkChanged();
        // The posed copy goes at the end, so the mesh numbers held by other nodes stay valid.
        node.mesh = static_cast<int>(data.meshes.size());
        // Adding to data.meshes may move its elements, so `source` must not be used after this
        // line.
        data.meshes.push_back(std::move(posed));
    }
    // Only the posing reads them.
    for (MeshData& mesh : data.meshes) {
        mesh.joints = {};
        mesh.weights = {};
    }
}

// Builds the complete model or throws; a partly converted one is never returned. The order
// matters: meshes copy from the materials, the roots are checked against the nodes, and posing
// needs both meshes and nodes.
std::shared_ptr<GltfModel> Convert(const tinygltf::Model& model) {
    auto data = std::make_shared<GltfModel>();
    std::vector<Material> materials = ConvertMaterials(model);
    bool anyTriangles = false;
    std::vector<std::string> skipped;
    for (std::size_t i = 0; i < model.meshes.size(); ++i) {
        data->meshes.push_back(ConvertMesh(model, static_cast<int>(i), materials));
        // A mesh gets a material for each triangle primitive, so a list with entries means that it
        // has something to draw.
        anyTriangles = anyTriangles || !data->meshes.back().materials.empty();
        skipped.insert(skipped.end(), data->meshes.back().skipped.begin(),
                       data->meshes.back().skipped.end());
    }
    // Points and lines beside triangles are passed over quietly. A model in which they are all
    // there is fails with the first one named, while a model without meshes is accepted.
    if (!anyTriangles && !skipped.empty()) {
        throw ContentError("only points or lines, no triangles (" + skipped.front() + ")");
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        data->nodes.push_back(ConvertNode(model, static_cast<int>(i)));
    }

    if (!model.scenes.empty()) {
        // Without a default scene the first is taken. Nodes outside the chosen scene are converted
        // too, as joints may refer to them, but Import creates no objects for them.
        int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (scene >= static_cast<int>(model.scenes.size())) {
            throw ContentError("default scene " + std::to_string(scene) + " does not exist");
        }
        for (int node : model.scenes[scene].nodes) {
            if (node < 0 || node >= static_cast<int>(model.nodes.size())) {
                throw ContentError("scene node " + std::to_string(node) + " does not exist");
            }
            data->roots.push_back(node);
        }
    } else {
        // No scene: every node that is no other node's child.
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const NodeData& node : data->nodes) {
            for (int child : node.children) {
                isChild[child] = true;
            }
        }
        for (std::size_t i = 0; i < isChild.size(); ++i) {
            if (!isChild[i]) {
                data->roots.push_back(static_cast<int>(i));
            }
        }
    }
    // The tree must be a tree: no node reached twice (which also rules out
    // cycles), and no deeper than kMaxNodeDepth.
    std::vector<bool> seen(data->nodes.size(), false);
    std::vector<std::pair<int, int>> pending; // node, depth
    // Pushed last to first so that the stack hands them out in file order. Roots count as level 1.
    for (auto it = data->roots.rbegin(); it != data->roots.rend(); ++it) {
        pending.emplace_back(*it, 1);
    }
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // Also catches a root that is listed twice or is a child of another visited node. Import
        // depends on this check: its own walk has no such test and would not end on a loop.
        if (seen[node]) {
            throw ContentError("node '" + data->nodes[node].name +
                               "' is reached twice in the node tree");
        }
        if (depth > GltfImporter::kMaxNodeDepth) {
            throw ContentError("node '" + data->nodes[node].name + "' is nested deeper than " +
                               std::to_string(GltfImporter::kMaxNodeDepth) + " levels");
        }
        seen[node] = true;
        const std::vector<int>& children = data->nodes[node].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.emplace_back(*it, depth + 1);
        }
    }

    // Adds posed copies to the meshes and points skinned nodes at them, so it has to come after
    // all meshes and nodes are converted.
    PoseSkins(model, *data);
    for (std::size_t i = 0; i < model.animations.size(); ++i) {
        data->clips.push_back(ConvertAnimation(model, static_cast<int>(i)));
    }
    return data;
}

// [SECTION] Parsing a file's bytes

// The parser of GltfModelCache: the file read (GltfReader), then converted.
std::shared_ptr<const GltfModel> Parse(const GltfModelCache::File& file) {
    tinygltf::Model model;
    try {
        GltfReader::Read({file.bytes, file.binary, file.path, file.assetsRoot}, model);
        std::shared_ptr<GltfModel> data = Convert(model);
        // The buffer files read beside the model: a converted copy kept on
        // disk is stale once any of them changes.
        for (const tinygltf::Buffer& buffer : model.buffers) {
            // An empty uri or a data: uri means that the bytes are inside the model file itself,
            // so there is no separate file to watch.
            if (!buffer.uri.empty() && buffer.uri.rfind("data:", 0) != 0) {
                // Buffer names are relative to the model's folder: a.bin named by models/a.gltf is
                // recorded as models/a.bin.
                data->externalFiles.push_back((std::filesystem::path(file.path).parent_path() /
                                               GltfReader::UrlDecoded(buffer.uri))
                                                  .string());
            }
        }
        return data;
    } catch (const std::exception& e) {
        // Failures of the reader and of the conversion leave here as one type of error, with the
        // asset path in front.
        throw std::runtime_error(file.assetPath + ": " + e.what());
    }
}

} // namespace

// [SECTION] Objects

void GltfImporter::Prefetch(const std::string& assetPath) {
    // Passes the same parser as Import does, so both ask the cache for the same kind of data.
    GltfModelCache::Prefetch(assetPath, &Parse);
}

void GltfImporter::ClearCache() {
    GltfModelCache::Clear();
}

// Builds a new set of objects below `parent` on each call, while the meshes are shared with the
// loaded model data. An error in loading is thrown before any object is created.
void GltfImporter::Import(Engine& engine, SceneObject& parent, const std::string& assetPath) {
    std::shared_ptr<const GltfModel> data = GltfModelCache::Load(assetPath, &Parse);
    // Maps a node number to the object its transform went to. An entry stays null for a node the
    // walk does not reach and for a skinned node without children.
    std::vector<SceneObject*> objects(data->nodes.size(), nullptr);
    // Depth-first, parents before children and siblings in file order, so that
    // creation order and hierarchy order agree.
    std::vector<std::pair<int, SceneObject*>> pending;
    std::vector<std::shared_ptr<const Mesh>> hittable;
    // Reversed for the stack: roots 0 and 4 are pushed as 4, 0 and come off as 0, 4.
    for (auto it = data->roots.rbegin(); it != data->roots.rend(); ++it) {
        pending.emplace_back(*it, &parent);
    }
    while (!pending.empty()) {
        auto [index, under] = pending.back();
        pending.pop_back();
        const NodeData& node = data->nodes[index];
        // A skinned node hangs from the model's root, untransformed: its mesh
        // is posed in the scene's frame. Its transform still places its
        // children: they hang from an empty object of their own, "<name>
        // frame", where the node stands, which its animation channels move.
        SceneObject* object = engine.CreateObject(node.name, node.skinned ? &parent : under);
        // Two roles that are the same object for an ordinary node: `object` carries the mesh, and
        // `placed` carries the transform and the children.
        SceneObject* placed = object;
        if (node.skinned) {
            placed =
                node.children.empty() ? nullptr : engine.CreateObject(node.name + " frame", under);
        }
        objects[index] = placed;
        // The object of a skinned node is not given the node's transform, which would move the
        // already posed mesh a second time.
        if (placed) {
            placed->transform.SetLocalPosition(node.translation);
            placed->transform.SetLocalRotation(node.rotation);
            placed->transform.SetLocalScale(node.scale);
        }
        // A mesh that held only points or lines has no materials. Its node still becomes an
        // object, so that children and animation work, but gets no renderer or collider.
        if (node.mesh >= 0 && !data->meshes[node.mesh].materials.empty()) {
            const MeshData& mesh = data->meshes[node.mesh];
            auto* renderer = object->Add<MeshRenderer>();
            renderer->mesh = mesh.mesh;
            renderer->materials = mesh.materials;
            // The collider is given the same mesh as the renderer, so what is hit is what is
            // drawn, including the posed copy of a skinned mesh.
            object->Add<Collider>()->mesh = mesh.mesh;
            hittable.push_back(mesh.mesh);
        }
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            // `placed` is not null here: a skinned node that has children was given a frame object
            // above.
            pending.emplace_back(*it, placed);
        }
    }
    // The colliders' hierarchies, on a worker, so that neither the opening
    // nor the first tap builds them.
    Mesh::BuildBvhsInBackground(std::move(hittable));
    // A model without animations adds no Animation component to the parent.
    if (data->clips.empty()) {
        return;
    }
    std::vector<AnimationClip> clips;
    for (const ClipData& source : data->clips) {
        AnimationClip clip;
        clip.name = source.name;
        clip.duration = source.duration;
        for (const ChannelData& channel : source.channels) {
            // Only this channel is dropped; the others of the clip still play.
            if (!objects[channel.node]) {
                continue; // a node outside the default scene, or a skinned node without children
            }
            AnimationChannel out;
            // Each import has its own objects, so the channels are bound to them here and not in
            // the shared model data.
            out.target = ObjectRef(objects[channel.node]);
            out.path = channel.path;
            out.interpolation = channel.interpolation;
            out.times = channel.times;
            out.values = channel.values;
            clip.channels.push_back(std::move(out));
        }
        // Added even when all its channels were dropped, so clips keep the file's number and
        // order.
        clips.push_back(std::move(clip));
    }
    parent.Add<Animation>()->clips = std::move(clips);
}

} // namespace ph
