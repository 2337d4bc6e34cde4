// glTF import: the node tree, parts with their slots and material instances,
// shared meshes, the conversion to the engine's frame, and bad files.

#include "platform/3d/GltfImporter.h"
#include "platform/3d/Animation.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/storage/Paths.h"
#include "support/Harness.h"

#include <gtest/gtest.h>
#ifdef PH_HAVE_DRACO
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#endif
#ifdef PH_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace ph {
namespace {

using nlohmann::json;
using test::Harness;

// Reads straight from the source tree, so it works even when the engine's assets path points at a
// fixture directory. A file that cannot be opened gives an empty string, not an error.
std::string ReadAsset(const std::string& relative) {
    std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Keeps the slot order and any repeats, so the result can be compared with a list of expected
// slots.
std::vector<std::string> Names(const std::vector<Material>& materials) {
    std::vector<std::string> names;
    for (const Material& m : materials) {
        names.push_back(m.name);
    }
    return names;
}

::testing::AssertionResult SameColor(const Color& actual, const Color& expected) {
    // Returns an assertion result in place of a bool so that a failure prints both colours. The
    // comparison is exact: an imported colour must not drift at all.
    if (ColorExactlyEqual(actual, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ToString(actual) << " != " << ToString(expected);
}

// [SECTION] The small model

TEST(GltfImportTest, SmallModelPartsSlotsAndColours) {
    Harness h;
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/small.glb");

    ASSERT_EQ(root->children().size(), 1u);
    EXPECT_EQ(root->children()[0]->name, "Herd");
    EXPECT_EQ(root->FindChild("Pig")->parent()->name, "Herd");

    const Color pink{0.95f, 0.62f, 0.66f, 1}, snout{0.86f, 0.42f, 0.5f, 1},
        eye{0.06f, 0.05f, 0.08f, 1}, hoof{0.3f, 0.2f, 0.14f, 1}, tail{0.78f, 0.3f, 0.42f, 1};
    // One row per part, in the order GetInChildren returns them. The slots follow the primitives,
    // not the distinct materials: Body has two primitives of PigPink and so keeps two slots of
    // that name.
    struct Part {
        std::string name;
        std::vector<std::string> slots;
        std::vector<Color> colours;
    } expected[] = {
        {"Body", {"PigPink", "PigPink"}, {pink, pink}},
        {"Head", {"PigPink", "Snout"}, {pink, snout}},
        {"Eyes", {"Eye"}, {eye}},
        {"FrontLegs", {"Hoof"}, {hoof}},
        {"BackLegs", {"Hoof"}, {hoof}},
        {"O'Brien's tail", {"Tail"}, {tail}},
    };
    std::vector<MeshRenderer*> parts = root->GetInChildren<MeshRenderer>();
    // Must stop the test on a mismatch, as the loop indexes the table by the part's position.
    ASSERT_EQ(parts.size(), std::size(expected));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& want = expected[i];
        MeshRenderer* part = parts[i];
        EXPECT_EQ(part->object().name, want.name);
        EXPECT_EQ(Names(part->materials), want.slots) << want.name;
        // There is one submesh per slot. The ASSERT keeps the index s valid in both lists below.
        ASSERT_EQ(part->mesh->submeshes.size(), want.slots.size()) << want.name;
        for (std::size_t s = 0; s < want.colours.size(); ++s) {
            EXPECT_TRUE(SameColor(part->materials[s].color, want.colours[s]));
            EXPECT_FALSE(part->mesh->submeshes[s].empty());
        }
        Collider* collider = part->object().Get<Collider>();
        ASSERT_NE(collider, nullptr) << want.name;
        EXPECT_TRUE(collider->enabled);
        // The collider tests the very mesh that is drawn, so a ray hits what the player sees.
        EXPECT_EQ(collider->testedMesh(), part->mesh.get());
    }
    auto* animation = root->Get<Animation>();
    ASSERT_NE(animation, nullptr) << "the model carries its clip";
    ASSERT_EQ(animation->clips.size(), 1u);
    EXPECT_EQ(animation->clips[0].name, "Idle");
}

TEST(GltfImportTest, EachPartOwnsItsMaterialInstances) {
    Harness h;
    SceneObject* first = h.engine.CreateObject("First");
    SceneObject* second = h.engine.CreateObject("Second");
    GltfImporter::Import(h.engine, *first, "models/small.glb");
    GltfImporter::Import(h.engine, *second, "models/small.glb"); // from the cache

    auto* body = first->FindChild("Body")->Get<MeshRenderer>();
    auto* head = first->FindChild("Head")->Get<MeshRenderer>();
    auto* otherBody = second->FindChild("Body")->Get<MeshRenderer>();
    // Taken as a copy before the slot is painted; a reference would turn white along with it.
    Color pink = body->materials[0].color;
    // Paints one slot. The three checks that follow look for a leak at growing distance: the next
    // slot, another part with the same material, and another import of the same file.
    body->materials[0].color = Color::White();

    EXPECT_TRUE(SameColor(body->materials[1].color, pink)) << "the other slot of the same part";
    EXPECT_TRUE(SameColor(head->materials[0].color, pink)) << "the same material on another part";
    EXPECT_TRUE(SameColor(otherBody->materials[0].color, pink))
        << "the same part of another import";
    EXPECT_EQ(head->materials[0].name, body->materials[0].name);

    // Compares pointers, not contents. Geometry may be shared because painting changes only the
    // materials.
    EXPECT_EQ(otherBody->mesh, body->mesh) << "meshes are shared between imports";
    EXPECT_NE(head->mesh, body->mesh);

    // A clone copies the materials too.
    SceneObject* clone = h.engine.Clone(*first);
    clone->FindChild("Head")->Get<MeshRenderer>()->materials[1].color = Color::Black();
    EXPECT_FALSE(ColorMatch(head->materials[1].color, Color::Black()));
}

TEST(GltfImportTest, ModelsStandCentredOnTheGroundFacingForward) {
    Harness h;
    // Keeps the root from the first pass, which is the small model, for the check of its facing
    // after the loop.
    SceneObject* smallModel = nullptr;
    for (const char* file : {"models/small.glb", "models/medium.glb", "models/large.glb"}) {
        SceneObject* root = h.engine.CreateObject("Model");
        GltfImporter::Import(h.engine, *root, file);
        smallModel = smallModel ? smallModel : root;
        std::vector<MeshRenderer*> parts = root->GetInChildren<MeshRenderer>();
        // Also guards parts[0] below. The box starts from a real vertex and not from the origin,
        // since a box that already held the origin would hide a model floating above the ground.
        ASSERT_FALSE(parts.empty()) << file;
        // The box around the world-space vertices (renderer bounds of turned parts are looser).
        Bounds all(parts[0]->object().transform.TransformPoint(parts[0]->mesh->vertices[0]),
                   Vec3(0));
        std::size_t triangles = 0;
        std::set<std::string> names;
        for (MeshRenderer* part : parts) {
            Mat4 toWorld = part->object().transform.LocalToWorld();
            for (const Vec3& v : part->mesh->vertices) {
                all.Encapsulate(Vec3(toWorld * Vec4(v, 1)));
            }
            triangles += part->mesh->triangleCount();
            // insert reports false for a name already present. The set is new for each file, so
            // names may repeat between models.
            EXPECT_TRUE(names.insert(part->object().name).second)
                << file << ": part names are unique";
            for (const Material& m : part->materials) {
                // White is also what a primitive without a material gets, so a white material
                // could not be told from a missing one.
                EXPECT_FALSE(ColorMatch(m.color, Color::White())) << file << " " << m.name;
                EXPECT_FALSE(ColorMatch(m.color, Color::Grey())) << file << " " << m.name;
            }
        }
        // The lowest vertex rests on y = 0 and the box is centred in x and z, so a model can be
        // placed by its root alone.
        EXPECT_NEAR(all.min().y, 0.0f, 1e-3f) << file;
        EXPECT_NEAR(all.center.x, 0.0f, 1e-2f) << file;
        EXPECT_NEAR(all.center.z, 0.0f, 1e-2f) << file;
        // The longer side of the footprint stays between 7 and 11 units, which keeps the models
        // interchangeable in size.
        EXPECT_LE(std::max(all.size.x, all.size.z), 11.0f) << file;
        EXPECT_GE(std::max(all.size.x, all.size.z), 7.0f) << file;
        if (std::string(file).find("large") != std::string::npos) {
            EXPECT_GE(triangles, 20000u) << file;
        }
    }
    // The pig looks along +z in the file and in the scene.
    EXPECT_GT(smallModel->FindChild("Head")->transform.position().z,
              smallModel->FindChild("Body")->transform.position().z);
}

// [SECTION] Small hand-written files

std::string Base64(const std::string& bytes) {
    // Packs three bytes into 24 bits and writes them as four 6-bit digits. For the two bytes 0x41
    // 0x42 the bits are 0x414200, which gives digits 16, 20 and 8, so "QUI" plus one "=" for the
    // missing byte.
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte comes first because char may be signed: the 0x80 inside the
        // float 1.0 would otherwise extend its sign over the higher bits.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        // A digit with no input byte behind it becomes "=". The 44 bytes used below are 14 groups
        // of three and two left over, so their text ends in a single "=".
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// One triangle in the z = 0 plane with its positions (and two unsigned short
// indices' worth of padding-free index data), as a .gltf with an embedded buffer.
json OneTriangle() {
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Four indices are stored but the accessor counts three, so the last is unused here. It fills
    // the buffer to 36 + 8 = 44 bytes, and other tests raise the count to 4 to reach it.
    std::uint16_t indices[4] = {0, 1, 2, 0};
    std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
    bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
    // The two primitives differ on purpose: one has indices and a material, the other neither, so
    // one import covers both the plain path and the defaults. The parent node has no name for the
    // same reason. The raw string is split in one place to insert the encoded buffer.
    return json::parse(R"({
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"children": [1], "translation": [1, 2, 3],
                   "rotation": [0, 0.38268343, 0, 0.92387953]},
                  {"name": "Leaf", "mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0},
                                   {"attributes": {"POSITION": 0}}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.25, 0.5, 0.75, 1]}}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
             "min": [0, 0, 0], "max": [1, 1, 0]},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 8}],
        "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" +
                       Base64(bytes) + R"("}]
    })");
}

TEST(GltfImportTest, UnnamedThingsDefaultsAndTheMirroredFrame) {
    Harness h;
    // Switches to the harness's own assets directory, so that the model written next is the one
    // the importer finds.
    h.UseFixtureAssets();
    h.assets.Write("models/one.gltf", OneTriangle().dump());
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/one.gltf");

    SceneObject* node = root->FindChild("Node0");
    ASSERT_NE(node, nullptr) << "an unnamed node is called Node<index>";
    EXPECT_FLOAT_EQ(node->transform.localPosition().x, -1) << "x is mirrored";
    EXPECT_FLOAT_EQ(node->transform.localPosition().y, 2);
    EXPECT_FLOAT_EQ(node->transform.localPosition().z, 3);
    // 45 degrees about +y turns +z towards +x in the file's right-handed frame
    // (towards the file's +x), which is the scene's -x.
    Vec3 forward = node->transform.localRotation() * kForward;
    // The forward direction comes out as (-sin 45°, 0, cos 45°): mirroring x also reverses the
    // sense of a turn about y.
    EXPECT_NEAR(forward.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-5f);

    auto* leaf = node->FindChild("Leaf")->Get<MeshRenderer>();
    // One slot per primitive. The ASSERT protects the access to materials[1].
    ASSERT_EQ(leaf->materials.size(), 2u);
    EXPECT_EQ(leaf->materials[0].name, "Material0");
    EXPECT_TRUE(SameColor(leaf->materials[0].color, {0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(leaf->materials[1].name, "Default") << "a primitive without a material";
    EXPECT_TRUE(SameColor(leaf->materials[1].color, Color::White()));
    EXPECT_EQ(leaf->mesh->name, "Mesh0");
    // The file's corner (1, 0, 0), with x negated like the node's translation.
    EXPECT_EQ(leaf->mesh->vertices[1], Vec3(-1, 0, 0));
    // The file holds positions only, so the importer has to supply the normals, one for each
    // vertex.
    ASSERT_EQ(leaf->mesh->normals.size(), leaf->mesh->vertices.size());
    // The file's triangle faces +z (counter-clockwise); mirrored it still does.
    const std::vector<Vec3>& v = leaf->mesh->vertices;
    const std::vector<std::uint32_t>& tri = leaf->mesh->submeshes[0];
    // Negating x alone would reverse the winding: the corners (0, 0), (-1, 0), (0, 1) in file
    // order give a cross product of z = -1. A positive z shows that the importer also swaps the
    // order of the indices.
    EXPECT_GT(glm::cross(v[tri[1]] - v[tri[0]], v[tri[2]] - v[tri[0]]).z, 0.0f);
    EXPECT_GT(leaf->mesh->normals[0].z, 0.99f);
}

TEST(GltfImportTest, ExternalBufferBesideTheGltf) {
    Harness h;
    h.UseFixtureAssets();
    json file = OneTriangle();
    std::string uri = file["buffers"][0]["uri"];
    // The payload starts after the comma of the data URI. It is kept to compare with the external
    // file further down.
    std::string embedded = uri.substr(uri.find(',') + 1);
    // A relative URI is resolved against the folder of the .gltf, so this names models/one.bin.
    file["buffers"][0]["uri"] = "one.bin";
    h.assets.Write("models/one.gltf", file.dump());
    // The same 44 bytes the embedded buffer holds.
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::uint16_t indices[4] = {0, 1, 2, 0};
    std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
    bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
    // The byte arrays are repeated here by hand. This check stops the test if they no longer match
    // the ones in OneTriangle.
    ASSERT_EQ(Base64(bytes), embedded);
    h.assets.Write("models/one.bin", bytes);
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/one.gltf");
    // The two primitives contribute a triangle each.
    EXPECT_EQ(root->FindChild("Leaf")->Get<MeshRenderer>()->mesh->triangleCount(), 2u);
}

TEST(GltfImportTest, NodeMatrixIsDecomposed) {
    Harness h;
    h.UseFixtureAssets();
    json file = OneTriangle();
    // In glTF a node has either a matrix or separate transform properties, so the latter go before
    // the matrix is set.
    file["nodes"][0].erase("translation");
    file["nodes"][0].erase("rotation");
    // Scale 2 in y, then 90 degrees about +z, then a move to (4, 5, 6).
    file["nodes"][0]["matrix"] = {0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    h.assets.Write("models/matrix.gltf", file.dump());
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/matrix.gltf");
    const Transform& t = root->FindChild("Node0")->transform;
    EXPECT_NEAR(glm::distance(t.localPosition(), Vec3(-4, 5, 6)), 0, 1e-5f);
    // The scale is the length of each column: y maps to (-2, 0, 0), of length 2, and the other two
    // have length 1. Unlike the move, the scale is not affected by the mirrored x.
    EXPECT_NEAR(glm::distance(t.localScale(), Vec3(1, 2, 1)), 0, 1e-5f);
    // File +x maps to file +y; mirrored, scene -x maps to +y.
    EXPECT_NEAR(glm::distance(t.localRotation() * Vec3(-1, 0, 0), Vec3(0, 1, 0)), 0, 1e-5f);
}

TEST(GltfImportTest, BadFilesNameTheFile) {
    std::string small = ReadAsset("models/small.glb");
    json lines = OneTriangle();
    // Modes 1 and 0 are lines and points. Both primitives have to change, since a single one left
    // as triangles would make the file valid.
    lines["meshes"][0]["primitives"][0]["mode"] = 1;
    lines["meshes"][0]["primitives"][1]["mode"] = 0;
    json badMode = OneTriangle();
    badMode["meshes"][0]["primitives"][0]["mode"] = 9;
    json badUri = OneTriangle();
    // "@" is not a base64 digit, so decoding itself fails. The next case decodes correctly but
    // yields 3 bytes where the buffer declares 44.
    badUri["buffers"][0]["uri"] = "data:application/octet-stream;base64,@@@@";
    json shortUri = OneTriangle();
    shortUri["buffers"][0]["uri"] = "data:application/octet-stream;base64,AAAA";
    json noBin = OneTriangle();
    noBin["buffers"][0]["uri"] = "missing.bin";
    json draco = OneTriangle();
    // Only the second extension is unsupported; the first is accepted, as a later test shows. The
    // message must name the one that stands in the way and not simply the first in the list.
    draco["extensionsRequired"] = {"KHR_materials_pbrSpecularGlossiness", "EXT_lights_image_based"};
    // Only the case of the first letter is wrong. The length is that of a full GLB header, so the
    // refusal comes from the magic and not from the size, which the 10-byte case covers.
    std::string badMagic = "gLTF" + small.substr(4, 8); // 12 bytes
    json pastEnd = OneTriangle();
    // Four positions of 12 bytes need 48, but the view holds 36.
    pastEnd["accessors"][0]["count"] = 4;
    json badIndex = OneTriangle();
    badIndex["accessors"][1]["count"] = 4; // four indices make no whole number of triangles
    json cycle = OneTriangle();
    // The leaf gets its own parent as a child. Without a check, walking the tree from node 0 to 1
    // and back to 0 would not end.
    cycle["nodes"][1]["children"] = {0};
    json notFinite = OneTriangle();
    {
        // JSON has no infinity, so the value goes in through the binary buffer. Element 7 is the y
        // of vertex 7 / 3 = 2, the vertex the message names.
        float positions[9] = {0, 0, 0, 1, 0, 0, 0, std::numeric_limits<float>::infinity(), 0};
        std::uint16_t indices[4] = {0, 1, 2, 0};
        std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
        bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
        notFinite["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bytes);
    }
    json deep = OneTriangle(); // a chain of 200 nodes under the root
    for (int i = 2; i < 202; ++i) {
        // Each pass hangs node i under node i - 1, starting from the leaf, which is node 1. Node
        // numbers thus equal depths, and the unnamed Node128 is the first to pass the limit of
        // 128.
        deep["nodes"][i - 1]["children"] = {i};
        deep["nodes"].push_back(json::object());
    }
    json outside = OneTriangle();
    // Seen from assets/models this leads to the outside/one.bin that the loop below really writes,
    // with the right size. Only the rule about the directory can refuse it.
    outside["buffers"][0]["uri"] = "../../outside/one.bin";

    struct Case {
        const char* file;
        std::string content; // none: the file is not written
        std::string expected;
    } cases[] = {
        {"models/missing.glb", "", "models/missing.glb: not found"},
        {"models/cut.glb", small.substr(0, small.size() / 2), "malformed"},
        {"models/header.glb", small.substr(0, 10), "not a GLB file"},
        {"models/magic.glb", badMagic, "models/magic.glb: not a GLB file"},
        {"models/nobin.gltf", noBin.dump(), "buffer 0: 'missing.bin' not found"},
        {"models/baduri.gltf", badUri.dump(), "buffer 0: bad data URI"},
        {"models/shorturi.gltf", shortUri.dump(), "bad data URI (holds 3 bytes"},
        {"models/ext.gltf", draco.dump(),
         "requires the extension EXT_lights_image_based, which is not supported"},
        {"models/mode.gltf", badMode.dump(), "mode 9 is not a glTF primitive mode"},
        {"models/text.gltf", "{\"asset\": {\"version\": ", "malformed"},
        {"models/model.obj", "o cube", "not a glTF model"},
        {"models/lines.gltf", lines.dump(), "only points or lines, no triangles"},
        {"models/past.gltf", pastEnd.dump(), "past the end"},
        {"models/index.gltf", badIndex.dump(), "whole triangles"},
        {"models/cycle.gltf", cycle.dump(), "reached twice"},
        {"models/nan.gltf", notFinite.dump(),
         "mesh 'Mesh0' primitive 0: vertex 2 is not a finite position"},
        {"models/deep.gltf", deep.dump(), "node 'Node128' is nested deeper than 128 levels"},
        {"models/uri.gltf", outside.dump(), "is outside the assets directory"},
        {"../outside/model.glb", small, "outside the assets directory"},
    };
    // A new harness for each case, so that neither objects nor paths carry over from the one
    // before.
    for (const Case& c : cases) {
        Harness h;
        h.UseFixtureAssets();
        // A file beside the assets directory, which no model may read.
        test::TempDir top;
        // Moves the assets one level down inside a temporary directory, which makes room for files
        // beside them. This has to come after UseFixtureAssets, which sets the path too.
        Paths::SetAssetsPath(top / "assets");
        top.Write("outside/one.bin", std::string(44, '\0'));
        top.Write("outside/model.glb", small);
        // The case whose path starts with ".." is skipped, because its file has already been
        // placed outside. An empty content leaves the file missing.
        if (!c.content.empty() && std::string(c.file).rfind("..", 0) != 0) {
            top.Write("assets/" + std::string(c.file), c.content);
        }
        SceneObject* root = h.engine.CreateObject("Model");
        try {
            GltfImporter::Import(h.engine, *root, c.file);
            // Reached only if the import did not throw.
            ADD_FAILURE() << c.file << ": no error";
        } catch (const std::runtime_error& e) {
            std::string message = e.what();
            // rfind with position 0 matches only at the start, so the message must begin with the
            // path exactly as the caller gave it.
            EXPECT_EQ(message.rfind(c.file, 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
        // The file has to be checked completely before the first node is created; an error found
        // halfway would leave part of a model under the root.
        EXPECT_TRUE(root->children().empty()) << c.file << ": nothing is built from a bad file";
    }
}

// [SECTION] What glTF defines beyond plain accessors

// The one triangle's 44 bytes (positions, then indices) followed by `extra`,
// as the file's embedded buffer; returns the offset of `extra`.
std::size_t AppendBytes(json& file, const std::string& extra) {
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::uint16_t indices[4] = {0, 1, 2, 0};
    std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
    bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
    // This is 44, a multiple of four, so appended floats and shorts are aligned from the start.
    std::size_t offset = bytes.size();
    bytes += extra;
    // The padding goes after the extra data, so it does not move the returned offset. A caller's
    // view should use the length of its own data, not that of the buffer.
    while (bytes.size() % 4) {
        bytes += '\0';
    }
    // Replaces the whole entry so that the length and the data change together. The first 44 bytes
    // stay as they were, which keeps the existing views valid.
    file["buffers"][0] = {{"byteLength", bytes.size()},
                          {"uri", "data:application/octet-stream;base64," + Base64(bytes)}};
    return offset;
}

// Callers name T explicitly, as it decides the size of each element: two shorts take 4 bytes,
// whereas plain integer literals would take 8 as int. The bytes are in the host's order, and glTF
// reads them as little-endian.
template <class T> std::string RawBytes(std::initializer_list<T> values) {
    std::vector<T> v(values);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// The first primitive's vertices of the model in `file`, as imported.
std::vector<Vec3> FirstVertices(const json& file, std::vector<std::uint32_t>* triangles = nullptr) {
    // Has its own harness, so callers can import several variants under the same file name. An
    // import that throws passes straight through to the caller.
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.gltf", file.dump());
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/m.gltf");
    const Mesh& mesh = *root->FindChild("Leaf")->Get<MeshRenderer>()->mesh;
    // Submesh 0 belongs to the first primitive. Its indices are copied only for callers that pass
    // a list.
    if (triangles) {
        *triangles = mesh.submeshes[0];
    }
    // The primitives of a mesh share one vertex list with the first primitive's vertices in front.
    // The mesh must have at least three; the result is a copy that does not depend on the engine.
    return std::vector<Vec3>(mesh.vertices.begin(), mesh.vertices.begin() + 3);
}

TEST(GltfReadTest, AccessorsAsGltfDefinesThem) {
    json sparse = OneTriangle();
    {
        // The index 2 is followed by a filler short, so the three floats start 4 bytes later on a
        // multiple of four. Together they replace vertex 2 by (5, 5, 0), which is (-5, 5, 0) once
        // mirrored.
        std::size_t at =
            AppendBytes(sparse, RawBytes<std::uint16_t>({2, 0}) + RawBytes<float>({5, 5, 0}));
        sparse["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", 4}});
        sparse["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", at + 4}, {"byteLength", 12}});
        // Views 2 and 3 are the two just added: one holds which elements to replace, the other
        // their new values.
        sparse["accessors"][0]["sparse"] = {
            {"count", 1},
            {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
            {"values", {{"bufferView", 3}}}};
    }
    json sparseWithoutView = sparse;
    // With no view beneath, the base is zeros, and the replacement still applies on top of them.
    sparseWithoutView["accessors"][0].erase("bufferView");
    json zeros = OneTriangle();
    zeros["accessors"][0].erase("bufferView");
    json morph = OneTriangle();
    {
        // Each vertex gets a delta of 2 in z. At the mesh's default weight of 0.5 that moves it by
        // 1.
        std::size_t at = AppendBytes(morph, RawBytes<float>({0, 0, 2, 0, 0, 2, 0, 0, 2}));
        morph["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", 36}});
        morph["accessors"].push_back(
            {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
        morph["meshes"][0]["weights"] = {0.5};
        // Accessor 2 is the one just added. Only the first primitive has the target.
        morph["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", 2}}};
    }
    json quantized = OneTriangle();
    {
        // Each position has three shorts and one filler, which is why the stride is 8 and the view
        // 3 * 8 = 24 bytes. As the accessor is normalized, 32767 reads as 1.
        std::size_t at = AppendBytes(
            quantized, RawBytes<std::int16_t>({0, 0, 0, 0, 32767, 0, 0, 0, 0, 32767, 0, 0}));
        quantized["extensionsRequired"] = {"KHR_mesh_quantization"};
        quantized["extensionsUsed"] = {"KHR_mesh_quantization"};
        quantized["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", at}, {"byteLength", 24}, {"byteStride", 8}});
        quantized["accessors"][0] = {{"bufferView", 2},
                                     {"componentType", 5122},
                                     {"normalized", true},
                                     {"count", 3},
                                     {"type", "VEC3"}};
    }
    struct Case {
        const char* name;
        json file;
        std::vector<Vec3> vertices; // of the first primitive, in the scene's frame (x mirrored)
    } cases[] = {
        {"sparse values replace elements", sparse, {{0, 0, 0}, {-1, 0, 0}, {-5, 5, 0}}},
        {"sparse over zeros without a view", sparseWithoutView, {{0, 0, 0}, {0, 0, 0}, {-5, 5, 0}}},
        {"no buffer view reads zeros", zeros, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"morph targets at the default weights", morph, {{0, 0, 1}, {-1, 0, 1}, {0, 1, 1}}},
        {"quantized positions", quantized, {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> v = FirstVertices(c.file);
        for (std::size_t i = 0; i < 3; ++i) {
            // The tolerance is there for the quantized case, but the same one serves the whole
            // table.
            EXPECT_NEAR(glm::distance(v[i], c.vertices[i]), 0, 1e-4f) << "vertex " << i;
        }
    }
}

TEST(GltfReadTest, StripsFansAndLinesBesideTriangles) {
    json file = OneTriangle();
    // Drawn beside triangles, lines are skipped without an error. Only a mesh with nothing else is
    // refused, as the table of bad files shows.
    file["meshes"][0]["primitives"].push_back(
        {{"attributes", {{"POSITION", 0}}}, {"mode", 1}}); // lines: left out
    // Brings in the fourth stored index, 0, so the sequence is 0, 1, 2, 0.
    file["accessors"][1]["count"] = 4;
    for (int mode : {5, 6}) {
        file["meshes"][0]["primitives"][0]["mode"] = mode;
        std::vector<std::uint32_t> triangles;
        FirstVertices(file, &triangles);
        // A strip or fan of n indices makes n - 2 triangles, here 2, and the importer writes them
        // out as 6 plain indices. The fan's second triangle, 0, 2, 0, has no area but is still
        // counted.
        EXPECT_EQ(triangles.size(), 6u) << "mode " << mode << ": four indices, two triangles";
    }
    Harness h;
    h.UseFixtureAssets();
    // The file still has the fan mode from the last pass of the loop; the lines were added before
    // it.
    h.assets.Write("models/m.gltf", file.dump());
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/m.gltf");
    EXPECT_EQ(root->FindChild("Leaf")->Get<MeshRenderer>()->materials.size(), 2u)
        << "a slot for each primitive of triangles, none for the lines";
}

TEST(GltfReadTest, SpecularGlossinessDiffuseIsTheColour) {
    json file = OneTriangle();
    file["extensionsRequired"] = {"KHR_materials_pbrSpecularGlossiness"};
    // The whole material is replaced, so no base colour factor remains and the colour can only
    // come from the extension's diffuse factor.
    file["materials"][0] = {
        {"name", "Fur"},
        {"extensions",
         {{"KHR_materials_pbrSpecularGlossiness", {{"diffuseFactor", {0.1, 0.2, 0.3, 1}}}}}}};
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.gltf", file.dump());
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/m.gltf");
    EXPECT_TRUE(SameColor(root->FindChild("Leaf")->Get<MeshRenderer>()->materials[0].color,
                          {0.1f, 0.2f, 0.3f, 1}));
}

// The assets directory given relatively ("." and "./" from inside it) confines
// models as its absolute path does.
TEST(GltfReadTest, RelativeAssetsDirectory) {
    Harness h;
    h.UseFixtureAssets();
    json file = OneTriangle();
    // An external buffer matters here: its path is checked against the assets directory as well as
    // the model's own.
    file["buffers"][0]["uri"] = "one.bin";
    h.assets.Write("models/one.gltf", file.dump());
    std::string bytes =
        RawBytes<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + RawBytes<std::uint16_t>({0, 1, 2, 0});
    h.assets.Write("models/one.bin", bytes);
    h.assets.Write("models/small.glb", ReadAsset("models/small.glb"));
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(h.assets.path());
    for (const char* dir : {".", "./"}) {
        Paths::SetAssetsPath(dir);
        // Without this the second spelling could be served by what the first had loaded, and its
        // path would go untested.
        GltfImporter::ClearCache();
        for (const char* model : {"models/one.gltf", "models/small.glb"}) {
            SceneObject* root = h.engine.CreateObject("Model");
            // Catching the error here also makes sure that the loop ends and the working directory
            // is restored.
            EXPECT_NO_THROW(GltfImporter::Import(h.engine, *root, model)) << dir << " " << model;
        }
    }
    std::filesystem::current_path(was);
}

#if defined(PH_HAVE_DRACO) && defined(PH_HAVE_MESHOPT)
TEST(GltfReadTest, CompressedGeometryDecodes) {
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Draco: the triangle as one compressed primitive.
    json withDraco = OneTriangle();
    {
        draco::TriangleSoupMeshBuilder builder;
        // The builder is told the number of faces in advance: one.
        builder.Start(1);
        int position =
            builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
        builder.SetAttributeValuesForFace(position, draco::FaceIndex(0), corners, corners + 3,
                                          corners + 6);
        std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
        draco::Encoder encoder;
        // With 14 bits over a range of 1 a step is 1 / 16383, about 0.00006, far below the 1e-3
        // allowed further down.
        encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 14);
        draco::EncoderBuffer out;
        ASSERT_TRUE(encoder.EncodeMeshToBuffer(*mesh, &out).ok());
        std::size_t at = AppendBytes(withDraco, std::string(out.data(), out.size()));
        withDraco["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", at}, {"byteLength", out.size()}});
        withDraco["extensionsRequired"] = {"KHR_draco_mesh_compression"};
        // The accessors keep their type and count but lose their plain data. A reader that ignored
        // the extension would see zeros, and the check of v[1] would fail.
        withDraco["accessors"][0].erase("bufferView");
        withDraco["accessors"][1].erase("bufferView");
        json& primitive = withDraco["meshes"][0]["primitives"][0];
        // View 2 is the compressed block. The attribute is named by the id Draco gave it, not by
        // its position in the list.
        primitive["extensions"] = {
            {"KHR_draco_mesh_compression",
             {{"bufferView", 2},
              {"attributes", {{"POSITION", mesh->attribute(position)->unique_id()}}}}}};
        // The second primitive uses the same position accessor, which no longer has data of its
        // own, and it has no compressed block.
        withDraco["meshes"][0]["primitives"].erase(1);
    }
    // meshopt: the positions' view compressed, its fallback buffer left out.
    json withMeshopt = OneTriangle();
    {
        std::vector<unsigned char> out(meshopt_encodeVertexBufferBound(3, 12));
        // The vector is first sized for the worst case and then cut to the number of bytes the
        // encoder wrote. 3 is the number of vertices and 12 the size of each.
        out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), corners, 3, 12));
        std::size_t at = AppendBytes(withMeshopt, std::string(out.begin(), out.end()));
        // This second buffer has a length but no data. It is marked as a fallback so that the
        // importer does not ask for its content.
        withMeshopt["buffers"].push_back(
            {{"byteLength", 36},
             {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}});
        // The view itself describes the decoded layout in the empty buffer 1, while the extension
        // points to the compressed bytes in buffer 0. Its stride and count must match what was
        // encoded.
        withMeshopt["bufferViews"][0] = {{"buffer", 1},
                                         {"byteOffset", 0},
                                         {"byteLength", 36},
                                         {"byteStride", 12},
                                         {"extensions",
                                          {{"EXT_meshopt_compression",
                                            {{"buffer", 0},
                                             {"byteOffset", at},
                                             {"byteLength", out.size()},
                                             {"byteStride", 12},
                                             {"count", 3},
                                             {"mode", "ATTRIBUTES"}}}}}};
        withMeshopt["extensionsRequired"] = {"EXT_meshopt_compression"};
    }
    json brokenDraco = withDraco;
    // Cuts the compressed block to its first 5 bytes while the buffer stays whole, so the failure
    // comes from the decoder and not from a view that is out of range.
    brokenDraco["bufferViews"][2]["byteLength"] = 5;
    for (const json* file : {&withDraco, &withMeshopt}) {
        std::vector<Vec3> v = FirstVertices(*file);
        // Vertex 0 is left out because it lies at the origin, where undecoded zeros would pass
        // too.
        EXPECT_NEAR(glm::distance(v[1], Vec3(-1, 0, 0)), 0, 1e-3f) << file->dump().substr(0, 80);
        EXPECT_NEAR(glm::distance(v[2], Vec3(0, 1, 0)), 0, 1e-3f);
    }
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.gltf", brokenDraco.dump());
    try {
        GltfImporter::Import(h.engine, *h.engine.CreateObject("Model"), "models/m.gltf");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has to name the extension, so that one can tell a damaged block from a
        // missing decoder.
        EXPECT_NE(std::string(e.what()).find("KHR_draco_mesh_compression): the compressed data "
                                             "does not decode"),
                  std::string::npos)
            << e.what();
    }
}
#endif

// [SECTION] Through screen data

TEST(GltfImportTest, ScreenDataModelField) {
    Harness h;
    // Screen data names its model relative to the assets directory, so the real file is copied
    // there first.
    h.assets.Write("models/small.glb", ReadAsset("models/small.glb"));
    h.OpenFixture("Farm", R"({"objects": [
        {"name": "Scene", "tag": "Scene", "position": [0, 0, 5], "model": "models/small.glb"}
    ]})");
    SceneObject* scene = h.engine.FindByTag("Scene");
    ASSERT_NE(scene, nullptr);
    // The same six parts that the direct import gives.
    EXPECT_EQ(scene->GetInChildren<MeshRenderer>().size(), 6u);
    EXPECT_NE(h.engine.FindByName("O'Brien's tail"), nullptr);

    RayHit hit;
    // The ray starts far behind the model and runs along +z, so it meets the rear first. The
    // scene's offset of 5 in z must be part of the colliders' positions.
    ASSERT_TRUE(CastRay(h.engine, Ray({1, 0.8f, -20}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->object().name, "BackLegs") << "the pig's rear faces -z";

    h.assets.Write("screens/Broken.json",
                   R"({"objects": [{"name": "Scene", "model": "models/none.glb"}]})");
    try {
        h.Open("Broken");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        std::string message = e.what();
        // The import knows only the model's path, so the screen's name has to be added on the way
        // out. Both are needed to find the faulty entry.
        EXPECT_NE(message.find("Broken"), std::string::npos) << message;
        EXPECT_NE(message.find("models/none.glb"), std::string::npos) << message;
    }
}

// A read started ahead of the import serves it; a file changed after that read
// is read again, and the error of a bad file is raised by the import.
TEST(GltfImportTest, PrefetchedModelsServeTheImportAndKeepItsErrors) {
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.glb", ReadAsset("models/small.glb"));
    // Starts with the right magic, but what follows is no valid header.
    h.assets.Write("models/bad.glb", "glTF but not really");
    GltfImporter::Prefetch("models/m.glb");
    GltfImporter::Prefetch("models/m.glb"); // once only
    // The read fails in the background, yet nothing may be thrown here. The error is kept until
    // the import that needs the file.
    GltfImporter::Prefetch("models/bad.glb");
    SceneObject* first = h.engine.CreateObject("First");
    GltfImporter::Import(h.engine, *first, "models/m.glb");
    EXPECT_EQ(first->GetInChildren<MeshRenderer>().size(), 6u);
    try {
        GltfImporter::Import(h.engine, *h.engine.CreateObject("Bad"), "models/bad.glb");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has the same form as without a prefetch, with the path in front.
        EXPECT_EQ(std::string(e.what()).rfind("models/bad.glb: ", 0), 0u) << e.what();
    }

    GltfImporter::Prefetch("models/m.glb");
    GltfImporter::ClearCache(); // waits for the read, then forgets it
    h.assets.Write("models/m.glb", ReadAsset("models/medium.glb"));
    // This read is started while the file holds the medium model, and the file changes again right
    // after. Whether the read sees the old or the new content, the import must return the new.
    GltfImporter::Prefetch("models/m.glb");
    // The added spaces make the file longer than the small model written at the start, and they
    // must not stop it from loading.
    h.assets.Write("models/m.glb", ReadAsset("models/small.glb") + std::string(4, ' '));
    SceneObject* again = h.engine.CreateObject("Again");
    GltfImporter::Import(h.engine, *again, "models/m.glb"); // the file as it is now
    // Six parts are the small model's count.
    EXPECT_EQ(again->GetInChildren<MeshRenderer>().size(), 6u);
}

} // namespace
} // namespace ph
