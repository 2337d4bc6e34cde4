// Converted-model files: a model read again comes from its converted copy in
// the data directory while the model file (and its buffer files) are
// unchanged; a copy that is stale, cut, damaged or not one of ours is never
// served, and is logged and written again.

#include "platform/3d/ModelCacheFile.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/GltfModel.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/base/Log.h"
#include "platform/storage/Paths.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace ph {
namespace {

namespace fs = std::filesystem;
using test::Harness;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What an import made: each part's name, its slots' names and colours, and its vertices.
std::string Describe(SceneObject& root) {
    std::ostringstream out;
    for (MeshRenderer* r : root.GetInChildren<MeshRenderer>()) {
        out << r->object().name << ":";
        for (const Material& m : r->materials) {
            out << " " << m.name << "(" << m.color.r << "," << m.color.g << "," << m.color.b << ")";
        }
        for (const Vec3& v : r->mesh->vertices) {
            out << " " << v.x << "," << v.y << "," << v.z;
        }
        out << " tris " << r->mesh->triangleCount() << "\n";
    }
    return out.str();
}

std::string Import(Harness& h, const std::string& assetPath) {
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, assetPath);
    return Describe(*root);
}

std::string ConvertedPath(Harness& h, const std::string& assetPath) {
    std::string model = fs::absolute(h.assets / assetPath).string();
    return ModelCacheFile::PathFor(Paths::DataPath() + "/" + GltfModelCache::kConvertedFolder,
                                   model);
}

struct LogLines {
    LogLines() {
        id = Log::AddCapture([this](Log::Level level, const std::string& line) {
            if (line.find("model cache") != std::string::npos) {
                lines.push_back({level, line});
            }
        });
    }
    ~LogLines() { Log::RemoveCapture(id); }
    int id;
    std::vector<std::pair<Log::Level, std::string>> lines;
};

TEST(ModelCacheFileTest, AModelReadAgainComesFromItsConvertedCopy) {
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.glb", ReadFile(std::string(PH_SOURCE_ASSETS) + "/models/small.glb"));
    std::string first = Import(h, "models/m.glb");
    std::string converted = ConvertedPath(h, "models/m.glb");
    ASSERT_TRUE(fs::exists(converted));
    GltfImporter::ClearCache();
    EXPECT_EQ(Import(h, "models/m.glb"), first);

    // The copy is what is served: one written with a part renamed shows that name.
    std::optional<ModelCacheFile::Identity> id =
        ModelCacheFile::Identify(fs::absolute(h.assets / "models/m.glb").string());
    ASSERT_TRUE(id);
    ModelCacheFile::Result kept = ModelCacheFile::Read(converted, *id);
    ASSERT_TRUE(kept.model) << kept.refused;
    for (GltfModel::NodeData& node : kept.model->nodes) {
        if (node.name == "Body") {
            node.name = "FromTheCopy";
        }
    }
    ModelCacheFile::Write(converted, *id, *kept.model);
    GltfImporter::ClearCache();
    std::string served = Import(h, "models/m.glb");
    EXPECT_NE(served.find("FromTheCopy:"), std::string::npos) << served;
}

// Each way a converted copy can be unusable: the model is converted from its
// file again, the copy's fault is logged, and a sound copy replaces it.
TEST(ModelCacheFileTest, AnUnusableCopyIsLoggedAndWrittenAgain) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> spoil;
        const char* reason;
    } cases[] = {
        {"cut short", [](const std::string& b) { return b.substr(0, b.size() / 2); },
         "cut short or too long"},
        {"a byte changed",
         [](const std::string& b) {
             std::string s = b;
             s[s.size() - 40] ^= 0x5a;
             return s;
         },
         "damaged (checksum)"},
        {"another format version",
         [](const std::string& b) {
             std::string s = b;
             s[8] = static_cast<char>(ModelCacheFile::kFormatVersion + 1);
             return s;
         },
         "format version"},
        {"not ours", [](const std::string&) { return std::string("glTF, but not converted"); },
         "not a converted-model file"},
        {"empty", [](const std::string&) { return std::string(); }, "not a converted-model file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.UseFixtureAssets();
        h.assets.Write("models/m.glb",
                       ReadFile(std::string(PH_SOURCE_ASSETS) + "/models/small.glb"));
        std::string first = Import(h, "models/m.glb");
        std::string converted = ConvertedPath(h, "models/m.glb");
        std::string sound = ReadFile(converted);
        WriteFile(converted, c.spoil(sound));
        GltfImporter::ClearCache();
        LogLines log;
        EXPECT_EQ(Import(h, "models/m.glb"), first);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, Log::Level::Warning);
        EXPECT_NE(log.lines[0].second.find(c.reason), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find("converting models/m.glb again"), std::string::npos);
        EXPECT_EQ(ReadFile(converted), sound);
    }
}

// A model file or one of its buffer files changed: the copy is stale, never served.
TEST(ModelCacheFileTest, AChangedModelOrBufferFileIsConvertedAgain) {
    Harness h;
    h.UseFixtureAssets();
    std::string gltf =
        R"({"asset":{"version":"2.0"},"buffers":[{"uri":"one.bin","byteLength":44}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
        R"("min":[0,0,0],"max":[2,1,0]},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("nodes":[{"mesh":0,"name":"Leaf"}],"scenes":[{"nodes":[0]}]})";
    auto buffer = [](float x) {
        float positions[9] = {0, 0, 0, x, 0, 0, 0, 1, 0};
        std::uint16_t indices[4] = {0, 1, 2, 0};
        std::string bytes(reinterpret_cast<const char*>(positions), sizeof positions);
        bytes.append(reinterpret_cast<const char*>(indices), sizeof indices);
        return bytes;
    };
    h.assets.Write("models/one.gltf", gltf);
    h.assets.Write("models/one.bin", buffer(1));
    std::string first = Import(h, "models/one.gltf");
    EXPECT_NE(first.find(" -1,0,0"), std::string::npos) << first;

    h.assets.Write("models/one.bin", buffer(2)); // same size, new bytes
    GltfImporter::ClearCache();
    LogLines log;
    std::string second = Import(h, "models/one.gltf");
    EXPECT_NE(second.find(" -2,0,0"), std::string::npos) << second;
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, Log::Level::Info);
    EXPECT_NE(log.lines[0].second.find("an external file of the model changed"), std::string::npos)
        << log.lines[0].second;

    std::string renamed = gltf;
    renamed.replace(renamed.find("Leaf"), 4, "Twig");
    h.assets.Write("models/one.gltf", renamed);
    GltfImporter::ClearCache();
    std::string third = Import(h, "models/one.gltf");
    EXPECT_NE(third.find("Twig:"), std::string::npos) << third;
}

} // namespace
} // namespace ph
