/*
 * Rewrites the copy's glTF JSON so that triangles no tap can reach are drawn by reachable parts,
 * reading the geometry from the imported scene, whose own meshes stay as they are. Apply places
 * the camera before the reach test, then collects what each part gains and loses while the
 * document is still unedited, and writes the changes only after that. Parts are tied to JSON nodes
 * by name and slots to primitives by index, so a part that does not match its node's mesh is left
 * alone.
 */
#include "importing/ReachMerge.h"

#include "colouring/PartReach.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/ViewFit.h"
#include "platform/ViewFraming.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace ph {

namespace {

using nlohmann::json;

// Three bytes make 24 bits, written as four digits of 6 bits; a short last group is filled up with
// '='. The single byte 77 gives the digits 19 and 16, so "M" becomes "TQ==".
std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte comes first because char may be signed: a byte above 127
        // would otherwise set the higher bits as well.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The colouring screens' camera and pivot, from their shared layout.
struct Setting {
    // These values hold wherever the layout gives none that can be used.
    Vec3 position{9, 8, 13};
    Vec3 rotation{22.3f, -145.3f, 0}; // Euler degrees
    float fieldOfView = 50;
    Vec3 pivot{0, 0, 0};
};

// Takes an array of exactly three numbers; anything else, a missing field included, gives the
// fallback.
Vec3 Vec3Of(const json& v, Vec3 fallback) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number()) {
        return fallback;
    }
    return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// Starts from Setting's defaults and replaces them one at a time, so an error part-way keeps what
// was read before it. The camera is found by its name and the pivot by its tag; if several objects
// match, the last one counts.
Setting ReadSetting() {
    Setting s;
    try {
        json layout =
            json::parse(Files::ReadAllText(Paths::AssetsPath() + "/shared/colouring_layout.json"));
        for (const json& object : layout.value("objects", json::array())) {
            std::string name = object.value("name", "");
            if (name == "MainCamera") {
                s.position = Vec3Of(object.value("position", json()), s.position);
                s.rotation = Vec3Of(object.value("rotation", json()), s.rotation);
                for (const json& c : object.value("components", json::array())) {
                    if (c.value("type", "") == "Camera" && c.contains("fieldOfView") &&
                        c["fieldOfView"].is_number()) {
                        s.fieldOfView = c["fieldOfView"].get<float>();
                    }
                }
            } else if (object.value("tag", "") == "Plane") {
                s.pivot = Vec3Of(object.value("position", json()), s.pivot);
            }
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string("the colouring layout's camera cannot be read (") + e.what() +
                     "); its usual place is taken");
    }
    return s;
}

// The camera framed on the herd as CameraManager frames the start view.
void PlaceCamera(Engine& engine, SceneObject& herd, const Setting& setting) {
    SceneObject* object = engine.CreateObject("MainCamera");
    object->tag = "MainCamera";
    object->transform.SetLocalPosition(setting.position);
    Quat rotation = Euler(setting.rotation);
    object->transform.SetLocalRotation(rotation);
    auto* camera = object->Add<Camera>();
    camera->fieldOfView = setting.fieldOfView;
    auto* framing = object->Add<ViewFraming>();
    framing->minHeight = ReachMerge::kMinHeight;
    framing->maxHeight = ReachMerge::kMaxHeight;
    std::vector<Vec3> points = ViewFit::PointsOf(herd);
    // With nothing to frame, the camera keeps the layout's pose set above.
    if (points.empty()) {
        return;
    }
    ViewFraming::Pose pose = framing->Framing(points, rotation, framing->FreeArea());
    object->transform.SetLocalPosition(pose.position);
    object->transform.SetLocalRotation(pose.rotation);
    camera->fieldOfView = pose.fieldOfView;
}

// World space, so that parts with different transforms can be compared. The part must have a mesh.
Vec3 CentreOf(const MeshRenderer& part) {
    return part.object().transform.TransformPoint(part.mesh->bounds().center);
}

// Appends `floats` to the copy as a buffer of its own (a data URI), with its
// view and a VEC3 accessor; returns the accessor.
int AddPositions(json& doc, const std::vector<float>& floats) {
    // The floats are copied as they lie in memory, which matches glTF's little-endian buffers on a
    // little-endian machine.
    std::string bytes(reinterpret_cast<const char*>(floats.data()), floats.size() * sizeof(float));
    // The box starts inside out, so the first point sets both corners. glTF requires min and max
    // on a POSITION accessor.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (std::size_t i = 0; i + 2 < floats.size(); i += 3) {
        Vec3 v(floats[i], floats[i + 1], floats[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    for (const char* key : {"buffers", "bufferViews", "accessors"}) {
        if (!doc.contains(key) || !doc[key].is_array()) {
            doc[key] = json::array();
        }
    }
    doc["buffers"].push_back({{"byteLength", bytes.size()},
                              {"uri", "data:application/octet-stream;base64," + Base64(bytes)}});
    // No byteOffset is given, which glTF reads as 0: the view covers its whole buffer. One
    // triangle is 9 floats, so 36 bytes and a count of 3.
    doc["bufferViews"].push_back(
        {{"buffer", doc["buffers"].size() - 1}, {"byteLength", bytes.size()}});
    doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                {"componentType", 5126},
                                {"count", floats.size() / 3},
                                {"type", "VEC3"},
                                {"min", {lo.x, lo.y, lo.z}},
                                {"max", {hi.x, hi.y, hi.z}}});
    return static_cast<int>(doc["accessors"].size() - 1);
}

} // namespace

std::vector<std::string> ReachMerge::Apply(Engine& engine, SceneObject& herd, json& doc) {
    Setting setting = ReadSetting();
    PlaceCamera(engine, herd, setting);
    std::vector<MeshRenderer*> parts = herd.GetInChildren<MeshRenderer>();
    // Rays by the hierarchies, as the game's taps meet them once built (a
    // cast while a build is under way tests the triangles one by one, which
    // may round otherwise on a grain).
    for (MeshRenderer* part : parts) {
        if (part->mesh) {
            part->mesh->bvh();
        }
    }
    std::vector<MeshRenderer*> unreachable =
        PartReach::Unreachable(engine, setting.pivot, parts, true);
    if (unreachable.empty()) {
        return {};
    }
    // Thrown before the first edit, so `doc` is still as it was given.
    if (unreachable.size() == parts.size()) {
        throw std::runtime_error("no part can be reached by a tap from any view: nothing to paint");
    }
    std::set<MeshRenderer*> lost(unreachable.begin(), unreachable.end());
    // Indices by name; where a name occurs twice, the later index wins.
    std::map<std::string, int> nodeOf, materialOf;
    for (std::size_t i = 0; i < doc["nodes"].size(); ++i) {
        if (doc["nodes"][i].is_object() && doc["nodes"][i].contains("name")) {
            nodeOf[doc["nodes"][i]["name"].get<std::string>()] = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < doc["materials"].size(); ++i) {
        materialOf[doc["materials"][i].value("name", "")] = static_cast<int>(i);
    }
    // The index of the part's mesh in the copy, or -1 when its node or mesh is not found or the
    // counts differ. Slot numbers are used as primitive indices below, so a part with 3 slots on a
    // mesh of 2 primitives must not pass.
    auto meshOf = [&](const MeshRenderer& part) -> int {
        auto node = nodeOf.find(part.object().name);
        if (node == nodeOf.end()) {
            return -1;
        }
        const json& n = doc["nodes"][node->second];
        int mesh = n.value("mesh", -1);
        if (mesh < 0 || mesh >= static_cast<int>(doc["meshes"].size()) ||
            doc["meshes"][mesh]["primitives"].size() != part.materials.size()) {
            return -1; // not the part as the copy holds it
        }
        return mesh;
    };

    std::vector<std::string> notes;
    // Per reachable part, per colour: the triangles it takes over (file frame).
    std::map<MeshRenderer*, std::map<std::string, std::vector<float>>> gains;
    // Per unreachable part: the slots to drop, numbered as the primitives of its mesh in the copy.
    std::map<MeshRenderer*, std::set<std::size_t>> losses;
    for (MeshRenderer* part : unreachable) {
        if (meshOf(*part) < 0) {
            continue;
        }
        for (std::size_t s = 0; s < part->materials.size() && s < part->mesh->submeshes.size();
             ++s) {
            const std::string& colour = part->materials[s].name;
            MeshRenderer* nearest = nullptr;
            float best = std::numeric_limits<float>::max();
            for (MeshRenderer* other : parts) {
                // A neighbour must be reachable, match its mesh in the copy and already have a
                // slot of this colour, compared by material name.
                if (lost.count(other) || meshOf(*other) < 0 ||
                    std::none_of(other->materials.begin(), other->materials.end(),
                                 [&](const Material& m) { return m.name == colour; })) {
                    continue;
                }
                // Measured between the centres of the boxes, not between surfaces; at equal
                // distance the earlier part in `parts` stays.
                float d = glm::distance(CentreOf(*part), CentreOf(*other));
                if (d < best) {
                    best = d;
                    nearest = other;
                }
            }
            // Recorded before the neighbour is checked, so the slot leaves this part's mesh
            // whether it is merged or left out.
            losses[part].insert(s);
            if (!nearest) {
                notes.push_back("'" + part->object().name +
                                "' cannot be reached by a tap from any view, and no part that "
                                "can is '" +
                                colour + "', so it is left out.");
                continue;
            }
            // World to the neighbour's frame; the file's x is the scene's mirrored,
            // and mirroring turns the winding over.
            std::vector<float>& out = gains[nearest][colour];
            const Mesh& mesh = *part->mesh;
            const auto& indices = mesh.submeshes[s];
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
                // Corners 4, 5, 6 are written as 4, 6, 5, each with its own position and no index
                // list. A local point (2, 1, 3) is stored as (-2, 1, 3).
                for (std::size_t k : {0u, 2u, 1u}) {
                    Vec3 world =
                        part->object().transform.TransformPoint(mesh.vertices[indices[t + k]]);
                    Vec3 local = nearest->object().transform.InverseTransformPoint(world);
                    out.insert(out.end(), {-local.x, local.y, local.z});
                }
            }
            notes.push_back("'" + part->object().name +
                            "' cannot be reached by a tap from any view, so its '" + colour +
                            "' is painted with '" + nearest->object().name + "'.");
        }
    }
    // Each changed part gets a mesh of its own: a mesh may be shared by parts
    // that keep it as it was.
    for (auto& [part, byColour] : gains) {
        int node = nodeOf[part->object().name];
        // A copy, taken before the node is pointed elsewhere: with primitives added, the count
        // would no longer equal the part's slots and meshOf would give -1.
        json mesh = doc["meshes"][meshOf(*part)];
        for (auto& [colour, floats] : byColour) {
            // Added at the end, so the primitives already there keep their indices.
            mesh["primitives"].push_back(
                {{"attributes", {{"POSITION", AddPositions(doc, floats)}}},
                 {"material", materialOf.count(colour) ? materialOf[colour] : 0}});
        }
        doc["meshes"].push_back(mesh);
        doc["nodes"][node]["mesh"] = doc["meshes"].size() - 1;
    }
    // No part is in both maps, since gains belong to reachable parts and losses to unreachable
    // ones; meshOf therefore still finds the mesh these slot numbers were taken from.
    for (auto& [part, slots] : losses) {
        int node = nodeOf[part->object().name];
        json mesh = doc["meshes"][meshOf(*part)];
        json kept = json::array();
        // Dropping slot 1 of three keeps primitives 0 and 2, in that order.
        for (std::size_t p = 0; p < mesh["primitives"].size(); ++p) {
            if (!slots.count(p)) {
                kept.push_back(mesh["primitives"][p]);
            }
        }
        // glTF allows no mesh without primitives, so the node gives up its mesh, and its weights,
        // which are only valid beside one. The node itself stays, so indices and children that
        // refer to it still hold.
        if (kept.empty()) {
            doc["nodes"][node].erase("mesh");
            doc["nodes"][node].erase("weights");
            continue;
        }
        mesh["primitives"] = kept;
        doc["meshes"].push_back(mesh);
        doc["nodes"][node]["mesh"] = doc["meshes"].size() - 1;
    }
    return notes;
}

} // namespace ph
