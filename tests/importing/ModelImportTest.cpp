// A player's model made into a scene: the palette from its colours (factors,
// textures, vertex colours, the specular-glossiness diffuse), shown as display
// colours and merged as the palette rules say; the copy, its screen centred and
// scaled to the herds' size; refusals with their reason, nothing written.

#include "importing/ModelImport.h"
#include "app/Autoplay.h"
#include "app/Launcher.h"
#include "colouring/GameManager.h"
#include "colouring/PaletteRules.h"
#include "database/GameDatabase.h"
#include "importing/ImportedScenes.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace ph::test {
namespace {

using nlohmann::json;

// Builds small glTF models in memory, imports them as a player's file would be, and checks the
// scene that results. TwoTriangles gives the base model with its bytes embedded as base64; tests
// edit its JSON, and the fixture writes it to a temporary folder and runs the import. The copied
// model and its screen file are then read back through the name in the result. Some tests also
// open the scene and let Autoplay paint it to the end, since an import is of use only if the scene
// can be finished.
std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits and cut into four groups of six. The cast to an
        // unsigned byte matters: a plain char may be negative and would fill the upper bits with
        // ones.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        // Missing bytes count as zero and their digits become '='. The single byte 0x4D gives n =
        // 0x4D0000, the groups 19, 16, 0 and 0, and so the text TQ==.
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Gives the values' bytes as they lie in memory. glTF buffers are little-endian, so this relies on
// the machine being so too. T is named at the call, so that whole numbers such as 0 and 1 are
// stored as floats.
template <class T> std::string Raw(std::initializer_list<T> values) {
    std::vector<T> v(values);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// Two triangles side by side (x 0..1 and 2..3, y 0..2), each its own primitive
// and material; UVs in the left half of the texture, vertex colours, all in one
// embedded buffer.
json TwoTriangles() {
    // The sizes come from 4-byte floats: 6 positions of 3 make 72, 3 UV pairs make 24 and 3
    // colours of 3 make 36. The buffer views below repeat these numbers as offsets and lengths, so
    // both have to change together.
    std::string bytes = Raw<float>({0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 0, 0, 3, 0, 0, 2, 2, 0}) +   // 72
                        Raw<float>({0.1f, 0.5f, 0.2f, 0.5f, 0.1f, 0.6f}) +                     // 24
                        Raw<float>({0.2f, 0.1f, 0.05f, 0.2f, 0.1f, 0.05f, 0.2f, 0.1f, 0.05f}); // 36
    // Accessors 0 and 1 are the two triangles, the second starting 36 bytes in, after 3 vertices
    // of 12 bytes. Accessors 2 (UVs) and 3 (colours) are used by no mesh here; tests attach them
    // by these indices, so the order must stay.
    json model = json::parse(R"({
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1]}],
        "nodes": [{"name": "Left", "mesh": 0}, {"name": "Right", "mesh": 1}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]},
                   {"primitives": [{"attributes": {"POSITION": 1}, "material": 1}]}],
        "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [0.6, 0.05, 0.05, 1]}},
                      {"name": "Blue", "pbrMetallicRoughness": {"baseColorFactor": [0.05, 0.1, 0.6, 1]}}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"},
            {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 72},
                        {"buffer": 0, "byteOffset": 72, "byteLength": 24},
                        {"buffer": 0, "byteOffset": 96, "byteLength": 36}]
    })");
    // Added after parsing because length and content depend on the bytes above. The explicit array
    // keeps the single buffer an array of one object.
    model["buffers"] =
        json::array({{{"byteLength", bytes.size()},
                      {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}});
    return model;
}

// The image writer may hand over its output in several pieces, so each is appended to the string
// behind the context pointer.
void AppendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// Adds a node `name` whose mesh is one triangle too small for any ray to meet
// (yet not without area: a tap could not tell it from none), at `at`, in
// material `material`.
void AddGrain(json& model, const std::string& name, Vec3 at, int material) {
    // Large enough to survive float rounding where it is added to a coordinate: near 0.5
    // neighbouring floats are about 6e-8 apart, so the corners stay distinct.
    float d = 3e-7f;
    std::string bytes = Raw<float>({at.x, at.y, at.z, at.x + d, at.y, at.z, at.x, at.y + d, at.z});
    // Buffer, view, accessor, mesh and node are appended in this order because each refers to the
    // one before by the last index of its array. Changing the order would make size() - 1 point at
    // an older element.
    model["buffers"].push_back({{"byteLength", bytes.size()},
                                {"uri", "data:application/octet-stream;base64," + Base64(bytes)}});
    model["bufferViews"].push_back(
        {{"buffer", model["buffers"].size() - 1}, {"byteLength", bytes.size()}});
    model["accessors"].push_back({{"bufferView", model["bufferViews"].size() - 1},
                                  {"componentType", 5126},
                                  {"count", 3},
                                  {"type", "VEC3"}});
    model["meshes"].push_back({{"primitives",
                                {{{"attributes", {{"POSITION", model["accessors"].size() - 1}}},
                                  {"material", material}}}}});
    model["nodes"].push_back({{"name", name}, {"mesh", model["meshes"].size() - 1}});
    // Without an entry in the scene's list the node would not be part of what is shown. The model
    // therefore needs a first scene with a node array, even an empty one.
    model["scenes"][0]["nodes"].push_back(model["nodes"].size() - 1);
}

// A 2 × 1 PNG: red on the left, blue on the right, as a data URI.
std::string RedBluePng() {
    unsigned char pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string png;
    // Four channels for two pixels make a row of 8 bytes, which is the stride given last.
    stbi_write_png_to_func(AppendTo, &png, 2, 1, 4, pixels, 8);
    return "data:image/png;base64," + Base64(png);
}

// The same as a 16 × 8 JPEG (red on the left half, blue on the right).
std::string RedBlueJpeg() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The colours change at x = 8, the edge between two of JPEG's 8 × 8 blocks, so each
            // block holds a single colour and compression hardly mixes them.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x < 8 ? 255 : 0), 0,
                                         static_cast<unsigned char>(x < 8 ? 0 : 255)});
        }
    }
    std::string jpeg;
    stbi_write_jpg_to_func(AppendTo, &jpeg, 16, 8, 3, pixels.data(), 100);
    return "data:image/jpeg;base64," + Base64(jpeg);
}

// Keeps a game harness and a temporary source folder for each test, so that imports of one test do
// not meet the files of another's source folder.
class ModelImportTest : public ::testing::Test {
protected:
    // 3 is the value the guide reaches at its end, so an opened scene is not met in the middle of
    // the guide.
    void SetUp() override { KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3); }

    // The file name matters as well as the content, since the scene's name is made from it. A
    // refused model leaves through an exception, so a test that expects success fails here by
    // itself.
    ModelImport::Result Import(const json& model, const std::string& file = "model.gltf") {
        source.Write(file, model.dump());
        return ModelImport::Import(source / file);
    }
    // Goes by the name in the result and not by a fixed one, because a test may import model.gltf
    // several times and each result has to lead to its own copy.
    json Copy(const ModelImport::Result& r) {
        return json::parse(Files::ReadAllText(ImportedScenes::PathOf(r.name + "/model.gltf")));
    }
    json Screen(const ModelImport::Result& r) {
        return json::parse(Files::ReadAllText(ImportedScenes::PathOf(r.name + ".json")));
    }

    GameHarness h;
    TempDir source; // where the player's file is
};

// Expects a factor with all four numbers: the reference is const, and looking up a missing key
// through it is undefined rather than an empty value.
Color FactorOf(const json& material) {
    const json& c = material["pbrMetallicRoughness"]["baseColorFactor"];
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
}

TEST_F(ModelImportTest, ColoursFromFactorsTexturesVertexColoursAndDiffuse) {
    using palette::DisplayFromLinear;
    json textured = TwoTriangles();
    textured["images"] = json::array({json{{"uri", RedBluePng()}}});
    textured["textures"] = json::parse(R"([{"source": 0}])");
    // The UVs run from 0.1 to 0.2 across, inside the red left half, so the mean is pure red. Times
    // the factor (0.5, 1, 1) that is (0.5, 0, 0).
    textured["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 2;
    textured["materials"][0]["pbrMetallicRoughness"] =
        json::parse(R"({"baseColorFactor": [0.5, 1, 1, 1], "baseColorTexture": {"index": 0}})");
    json jpeg = textured;
    jpeg["images"][0]["uri"] = RedBlueJpeg();
    // Moved half a texture to the right (and the second UV set named there).
    json transformed = textured;
    // The offset of 0.5 moves the UVs to 0.6 to 0.7, into the blue half, and blue times the same
    // factor is (0, 0, 1). Ignoring the transform would give red, which the case would show at
    // once.
    transformed["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_1"] = 2;
    transformed["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["extensions"] =
        json::parse(R"({"KHR_texture_transform": {"offset": [0.5, 0], "texCoord": 1}})");
    transformed["extensionsUsed"] = {"KHR_texture_transform"};
    json vertexColours = TwoTriangles();
    vertexColours["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = 3;
    // White, so that the result comes from the vertex colours alone; the original red factor would
    // be multiplied in.
    vertexColours["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, 1, 1};
    json diffuse = TwoTriangles();
    diffuse["extensionsRequired"] = {"KHR_materials_pbrSpecularGlossiness"};
    diffuse["extensionsUsed"] = {"KHR_materials_pbrSpecularGlossiness"};
    // Replaces the whole material, so there is no base colour factor left to fall back on.
    diffuse["materials"][0] = json::parse(R"({"name": "Red", "extensions":
        {"KHR_materials_pbrSpecularGlossiness": {"diffuseFactor": [0.3, 0.1, 0.6, 1]}}})");
    struct Case {
        const char* name;
        json model;
        Color linear; // of the first material, before it is shown
        // Allows for rounding; the JPEG case widens it to 0.03 because its compression is lossy.
        float within = 2e-3f;
    } cases[] = {
        {"the base colour factor is linear", TwoTriangles(), {0.6f, 0.05f, 0.05f, 1}},
        {"the texture's mean over the UVs, times the factor", textured, {0.5f, 0, 0, 1}},
        {"a JPEG texture", jpeg, {0.5f, 0, 0, 1}, 0.03f},
        {"the texture transform and its UV set", transformed, {0, 0, 1, 1}},
        {"vertex colours' mean", vertexColours, {0.2f, 0.1f, 0.05f, 1}},
        {"the specular-glossiness diffuse factor", diffuse, {0.3f, 0.1f, 0.6f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelImport::Result r = Import(c.model);
        json copy = Copy(r);
        // Found through the mesh, as the copy's list of materials need not keep the order of the
        // file's.
        Color shown = FactorOf(
            copy["materials"][copy["meshes"][0]["primitives"][0]["material"].get<std::size_t>()]);
        // The table holds linear colours while the copy stores the colours as displayed, so the
        // expected value goes through the same conversion before the comparison.
        Color want = DisplayFromLinear(c.linear);
        EXPECT_NEAR(shown.r, want.r, c.within);
        EXPECT_NEAR(shown.g, want.g, c.within);
        EXPECT_NEAR(shown.b, want.b, c.within);
        EXPECT_FALSE(copy.contains("textures") || copy.contains("images"));
        EXPECT_FALSE(copy.dump().find("KHR_materials_pbrSpecularGlossiness") != std::string::npos)
            << "the copy's materials are flat colours";
    }
}

TEST_F(ModelImportTest, TwoMaterialsOfOneColourBecomeOneAndTheSceneFinishes) {
    json model = TwoTriangles();
    // The same factor as the first material. The merge keeps the first name, Red, and tells the
    // player in a note.
    model["materials"][1]["pbrMetallicRoughness"]["baseColorFactor"] = {0.6, 0.05, 0.05, 1};
    ModelImport::Result r = Import(model, "two reds.gltf");
    EXPECT_EQ(r.name, "ImportTwoReds");
    EXPECT_EQ(r.displayName, "two reds");
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "'Red' and 'Blue' looked the same, so they are one colour: 'Red'.");
    json copy = Copy(r);
    EXPECT_EQ(copy["materials"].size(), 1u);

    h.Open(r.name);
    h.Step();
    auto* gm = h.engine.FindComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->allMaterials.size(), 1u);
    Autoplay autoplay(h.engine);
    // The limit of 3000 frames turns a scene that cannot be finished into a failed expectation
    // instead of an endless loop. Autoplay acts before each step, so that the frame handles the
    // input it has just made.
    for (int frame = 0; frame < 3000 && !autoplay.finished() && autoplay.failure().empty();
         ++frame) {
        autoplay.BeforeFrame();
        h.Step();
    }
    EXPECT_TRUE(autoplay.finished()) << autoplay.failure();
    EXPECT_EQ(ImportedScenes::List().size(), 1u);
}

TEST_F(ModelImportTest, APartWithoutAreaIsLeftOut) {
    json model = TwoTriangles();
    // In glTF an accessor without a buffer view reads as zeros, so all three corners fall on one
    // point and the triangle has no area. Its blue must go too: a colour with no part to paint
    // would keep the scene from being finished.
    model["accessors"][1].erase("bufferView"); // the right triangle: three zeros
    ModelImport::Result r = Import(model);
    json copy = Copy(r);
    ASSERT_EQ(copy["materials"].size(), 1u) << "no colour for a part no tap can paint";
    EXPECT_EQ(copy["materials"][0]["name"], "Red");
    // The node itself stays, without its mesh, so the indices of the other nodes do not shift.
    EXPECT_FALSE(copy["nodes"][1].contains("mesh"));
    ASSERT_FALSE(r.notes.empty());
    EXPECT_EQ(r.notes.back(), "mesh 1 has a part with no area to tap; it is left out.");
}

// Painted slots are saved by part name, so parts of one name would be restored
// together: each gets a name of its own.
TEST_F(ModelImportTest, PartsGetNamesOfTheirOwn) {
    json model = TwoTriangles();
    // Two nodes now share a name and a third has none. The repeated name gets a number, giving
    // Left 2, and the nameless node is called after its index, giving Node2.
    model["nodes"][1]["name"] = "Left";
    model["nodes"].push_back({{"mesh", 0}});
    model["scenes"][0]["nodes"].push_back(2);
    json nodes = Copy(Import(model))["nodes"];
    EXPECT_EQ(nodes[0]["name"], "Left");
    EXPECT_EQ(nodes[1]["name"], "Left 2");
    EXPECT_EQ(nodes[2]["name"], "Node2");
}

// The bounds are those of what is shown: node transforms down the tree (each
// node once, also without a scene), a skinned mesh in its bind pose (its
// node's own transform ignored, as the scene's importer places it, though it
// still places the node's children).
TEST_F(ModelImportTest, CentredOnTheGroundAtTheHerdsHeight) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        float height, bottom; // of the file's model (the triangles are 3 wide)
    };
    const Case cases[] = {
        {"each node moved up by 1",
         [](json& m) {
             // Both triangles go from y 0..2 to 1..3: height 2, bottom 1.
             m["nodes"][0]["translation"] = {0, 1, 0};
             m["nodes"][1]["translation"] = {0, 1, 0};
         },
         2, 1},
        {"no scene: the child counted once, under its parent",
         [](json& m) {
             m.erase("scene");
             m.erase("scenes");
             // The parent stands at 1..3. Its child is moved by both translations, 1 + 1, and
             // stands at 2..4, so together they span 1..4: height 3, bottom 1.
             m["nodes"][0]["children"] = {1};
             m["nodes"][0]["translation"] = {0, 1, 0};
             m["nodes"][1]["translation"] = {0, 1, 0};
         },
         3, 1},
        {"a skinned node's own transform is ignored",
         [](json& m) {
             // The skinned triangle stays at 0..2 despite the move by 5 and the scale of 9. The
             // other stands at 1..3, so the span is 0..3.
             m["nodes"][0]["skin"] = 0;
             m["nodes"][0]["translation"] = {0, 5, 0};
             m["nodes"][0]["scale"] = {9, 9, 9};
             m["nodes"][1]["translation"] = {0, 1, 0};
             m["nodes"].push_back({{"name", "Bone"}});
             m["scenes"][0]["nodes"].push_back(2);
             m["skins"] = json::parse(R"([{"joints": [2]}])");
         },
         3, 0},
        {"a skinned node's transform still places its children",
         [](json& m) {
             m["nodes"][0]["skin"] = 0;
             m["nodes"][0]["translation"] = {0, 5, 0};
             // The child is moved by 5 + 1 and stands at 6..8, while its skinned parent stays at
             // 0..2: height 8, bottom 0. The child is no longer listed as a root, as it would then
             // be reached twice.
             m["nodes"][0]["children"] = {1};
             m["nodes"][1]["translation"] = {0, 1, 0};
             m["nodes"].push_back({{"name", "Bone"}});
             m["scenes"][0]["nodes"] = {0, 2};
             m["skins"] = json::parse(R"([{"joints": [2]}])");
         },
         8, 0},
        {"a skinned mesh is posed by its joints: moved up by 1, bound where it stands",
         [](json& m) {
             m["nodes"][0]["skin"] = 0;
             m["nodes"][0]["translation"] = {0, 5, 0};
             m["nodes"][1]["skin"] = 0;
             // With no inverse bind matrices given, glTF takes them as identity, so the bone's
             // move by 1 is the whole pose: both triangles go to 1..3, and the node's own 5 plays
             // no part.
             m["nodes"].push_back({{"name", "Bone"}, {"translation", {0, 1, 0}}});
             m["scenes"][0]["nodes"].push_back(2);
             m["skins"] = json::parse(R"([{"joints": [2]}])");
             // Every vertex fully on the bone.
             std::string bytes = Raw<std::uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                 Raw<float>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
             m["buffers"].push_back(
                 {{"byteLength", bytes.size()},
                  {"uri", "data:application/octet-stream;base64," + Base64(bytes)}});
             int buffer = static_cast<int>(m["buffers"].size()) - 1;
             m["bufferViews"].push_back({{"buffer", buffer}, {"byteLength", 12}});
             m["bufferViews"].push_back(
                 {{"buffer", buffer}, {"byteOffset", 12}, {"byteLength", 48}});
             // Two views were just added, so the joints' is the last but one and the weights'
             // follows it. The accessors below are counted in the same way.
             int view = static_cast<int>(m["bufferViews"].size()) - 2;
             m["accessors"].push_back(
                 {{"bufferView", view}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
             m["accessors"].push_back({{"bufferView", view + 1},
                                       {"componentType", 5126},
                                       {"count", 3},
                                       {"type", "VEC4"}});
             int accessor = static_cast<int>(m["accessors"].size()) - 2;
             for (int mesh : {0, 1}) {
                 m["meshes"][mesh]["primitives"][0]["attributes"]["JOINTS_0"] = accessor;
                 m["meshes"][mesh]["primitives"][0]["attributes"]["WEIGHTS_0"] = accessor + 1;
             }
         },
         2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json model = TwoTriangles();
        c.edit(model);
        ModelImport::Result r = Import(model);
        json herd = Screen(r)["objects"][1];
        // The same factor brings models of different height to one size: a span of 8 is scaled to
        // a quarter of what a span of 2 is.
        float scale = ModelImport::kHeight / c.height;
        EXPECT_NEAR(herd["scale"][0].get<float>(), scale, 1e-5f);
        // The scene's x is the file's mirrored: the file's centre 1.5 is at -1.5.
        EXPECT_NEAR(herd["position"][0].get<float>(), 1.5f * scale, 1e-5f);
        // Moves the lowest point to the ground: with bottom 1 and height 2 the offset is minus
        // half of kHeight.
        EXPECT_NEAR(herd["position"][1].get<float>(), -c.bottom * scale, 1e-5f);
        EXPECT_EQ(herd["children"][0]["model"], herd["children"][1]["model"])
            << "the animated twin is the model itself";
        // The scene's model spans what the bounds say.
        Engine engine;
        // A separate engine with an unscaled root, so the model's heights can be compared in the
        // file's own units, without the herd's scale and position.
        SceneObject* root = engine.CreateObject("Root");
        GltfImporter::Import(engine, *root, herd["children"][0]["model"].get<std::string>());
        float top = -1e30f;
        for (MeshRenderer* part : root->GetInChildren<MeshRenderer>()) {
            for (const Vec3& v : part->mesh->vertices) {
                top = std::max(top, part->object().transform.TransformPoint(v).y);
            }
        }
        // Ties the bounds used for the scaling to what the scene's importer really places: 3 in
        // the first case, 8 in the one with the child at 6..8.
        EXPECT_NEAR(top, c.bottom + c.height, 1e-4f);
    }
}

// A part no tap can reach, even once the others are painted, joins the nearest
// reachable part of its colour (its triangles written into that part's mesh,
// as a slot of that colour), or is left out when no reachable part has its
// colour; the player is told, and the scene can be finished.
TEST_F(ModelImportTest, AnUnreachablePartJoinsTheNearestReachablePartOfItsColour) {
    json model = TwoTriangles();
    model["materials"].push_back(json::parse(
        R"({"name": "Violet", "pbrMetallicRoughness": {"baseColorFactor": [0.3, 0.02, 0.5, 1]}})"));
    // Shares mesh 0 with Left but stands 6 further along, so there are two reachable red parts and
    // only the distance decides which takes the grain.
    model["nodes"].push_back({{"name", "FarRed"}, {"mesh", 0}, {"translation", {6, 0, 0}}});
    model["scenes"][0]["nodes"].push_back(2);
    AddGrain(model, "Grain", {0.5f, 0.5f, 0.5f}, 0); // Red, nearer Left than FarRed
    AddGrain(model, "Dust", {2.5f, 0.5f, 0.5f}, 2);  // Violet: no other part has it
    ModelImport::Result r = Import(model);
    // Searched for among all notes, so neither their order nor further notes matter.
    EXPECT_NE(std::find(r.notes.begin(), r.notes.end(),
                        "'Grain' cannot be reached by a tap from any view, so its 'Red' is "
                        "painted with 'Left'."),
              r.notes.end());
    EXPECT_NE(std::find(r.notes.begin(), r.notes.end(),
                        "'Dust' cannot be reached by a tap from any view, and no part that can "
                        "is 'Violet', so it is left out."),
              r.notes.end());
    json copy = Copy(r);
    EXPECT_FALSE(copy["nodes"][3].contains("mesh"));
    EXPECT_FALSE(copy["nodes"][4].contains("mesh"));
    // Left has a mesh of its own with the grain's slot; FarRed keeps the shared one.
    int left = copy["nodes"][0]["mesh"], far = copy["nodes"][2]["mesh"];
    // The grain's triangles may be added only to Left. Were the mesh still shared, FarRed would
    // get them as well, in a place where nothing belongs.
    EXPECT_NE(left, far);
    ASSERT_EQ(copy["meshes"][left]["primitives"].size(), 2u);
    EXPECT_EQ(copy["meshes"][left]["primitives"][1]["material"],
              copy["meshes"][left]["primitives"][0]["material"]);
    EXPECT_EQ(copy["meshes"][far]["primitives"].size(), 1u);

    h.Open(r.name);
    h.Step();
    SceneObject* notice = h.engine.FindByName("ImportNotes");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeWithParents()) << "told on the screen the first time";
    Autoplay autoplay(h.engine);
    for (int frame = 0; frame < 3000 && !autoplay.finished() && autoplay.failure().empty();
         ++frame) {
        autoplay.BeforeFrame();
        h.Step();
    }
    // Finishing is the real proof: a slot left on a part that no tap reaches would stop Autoplay
    // from completing the scene.
    EXPECT_TRUE(autoplay.finished()) << autoplay.failure();
}

TEST_F(ModelImportTest, RefusedWithTheReasonAndNothingWritten) {
    json lines = TwoTriangles();
    // Lines in one part and points in the other, so that no triangle is left; a single remaining
    // triangle part could still be imported.
    lines["meshes"][0]["primitives"][0]["mode"] = 1;
    lines["meshes"][1]["primitives"][0]["mode"] = 0;
    json cycle = TwoTriangles(); // what the scene's importer refuses is refused here
    cycle["nodes"][0]["children"] = {1};
    cycle["nodes"][1]["children"] = {0};
    // Node 0 is the only root and the two nodes are each other's children, so a walk down the tree
    // comes back to where it began.
    cycle["scenes"][0]["nodes"] = {0};
    json grains = TwoTriangles(); // nothing a tap can reach
    // Empties the nodes and meshes but keeps the materials, which the two grains refer to by index
    // 0 and 1.
    grains["nodes"] = json::array();
    grains["scenes"][0]["nodes"] = json::array();
    grains["meshes"] = json::array();
    AddGrain(grains, "Grain", {0, 0, 0}, 0);
    AddGrain(grains, "Mote", {4, 10, 0}, 1);
    struct Case {
        std::string file;
        std::string content; // none: not written
        std::string message;
    } cases[] = {
        {"grains.gltf", grains.dump(),
         "grains.gltf: cannot be imported: no part can be reached by a tap from any view"},
        {"gone.glb", "", "gone.glb: not found"},
        {"empty.gltf", R"({"asset": {"version": "2.0"}, "nodes": [{"name": "E"}]})",
         "empty.gltf: no mesh: nothing to paint"},
        {"lines.gltf", lines.dump(), "lines.gltf: only points or lines, no triangles"},
        {"model.obj", "o cube", "model.obj: not a glTF model"},
        {"short.glb", "glTF", "short.glb: not a GLB file"},
        {"cycle.gltf", cycle.dump(), "cycle.gltf: cannot be imported: "},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) {
            source.Write(c.file, c.content);
        }
        try {
            ModelImport::Import(source / c.file);
            // Reached only when the import did not throw; without it an accepted file would pass
            // unnoticed.
            ADD_FAILURE() << c.file << ": imported";
        } catch (const std::runtime_error& e) {
            // Compares the beginning only, which lets the cycle case leave the importer's own
            // reason open; that is looked for separately below.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            if (c.file == "cycle.gltf") {
                EXPECT_NE(std::string(e.what()).find("is reached twice"), std::string::npos);
            }
        }
    }
    // Checked after all the refusals together, so something left behind by any one of them fails
    // the test.
    EXPECT_TRUE(ImportedScenes::List().empty());
    // With the error code a missing folder gives an empty loop instead of an exception, and both a
    // missing and an empty folder are accepted.
    std::error_code ec; // the imports folder may be there, but empty
    for (const auto& left : std::filesystem::directory_iterator(ImportedScenes::PathOf(""), ec)) {
        ADD_FAILURE() << "left behind: " << left.path();
    }
}

// A file dropped on the window becomes a scene and opens; another kind of
// file, or a model refused, changes nothing.
TEST_F(ModelImportTest, DroppedFilesAreImportedAndOpened) {
    source.Write("notes.txt", "hello");
    source.Write("bad.glb", "glTF");
    source.Write("drop me.gltf", TwoTriangles().dump());
    h.Open("Start");
    h.Step();
    for (const char* file : {"notes.txt", "bad.glb"}) {
        // The drop is only put into the input here; the import happens in the Launcher call that
        // follows, and the step gives a screen change time to take place.
        h.engine.input.DropFile(source / file);
        Launcher::ImportDroppedFiles(h.engine);
        h.Step();
        EXPECT_EQ(h.engine.activeScreenName(), "Start") << file;
    }
    EXPECT_TRUE(h.Logged("cannot import bad.glb: not a GLB file"));
    EXPECT_TRUE(ImportedScenes::List().empty());
    h.engine.input.DropFile(source / "drop me.gltf");
    Launcher::ImportDroppedFiles(h.engine);
    // Only the accepted model changes the screen. Its name comes from the file: the words of "drop
    // me" are capitalised, joined and put after Import.
    h.Step(2);
    EXPECT_EQ(h.engine.activeScreenName(), "ImportDropMe");
}

} // namespace
} // namespace ph::test
