// Converted-model files: a model read again comes from its converted copy in
// the data directory while the model file (and its buffer files) are
// unchanged; a copy that is stale, cut, damaged or not one of ours is never
// served, and is logged and written again.

#include "platform/3d/ModelCacheFile.h"
#include "platform/3d/Bvh.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/GltfModel.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/base/Log.h"
#include "platform/storage/Paths.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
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
        const Vec3 at = r->object().transform.localPosition();
        out << r->object().parent()->name << "/" << r->object().name << " at " << at.x << ","
            << at.y << "," << at.z << ":";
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

// Files are converted-copied only once settled: these are dated an hour back
// (and `minutes` more), as shipped files are.
void Settle(const std::string& path, int minutes = 0) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1) -
                                  std::chrono::minutes(minutes));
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
    Settle(h.assets / "models/m.glb");
    SceneObject* model = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *model, "models/m.glb");
    std::string first = Describe(*model);
    std::string converted = ConvertedPath(h, "models/m.glb");
    // Once the hierarchies are built, the copy is written again with them.
    for (MeshRenderer* r : model->GetInChildren<MeshRenderer>()) {
        r->mesh->bvh();
    }
    GltfImporter::ClearCache(); // waits for the copy's writes
    ASSERT_TRUE(fs::exists(converted));
    SceneObject* again = h.engine.CreateObject("Again");
    GltfImporter::Import(h.engine, *again, "models/m.glb");
    EXPECT_EQ(Describe(*again), first);
    // The hierarchies come with the copy: no build is needed for a cast.
    for (MeshRenderer* r : again->GetInChildren<MeshRenderer>()) {
        EXPECT_TRUE(r->mesh->hasBvh()) << r->object().name;
    }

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
    ModelCacheFile::Write(converted, *id, {}, *kept.model);
    GltfImporter::ClearCache();
    std::string served = Import(h, "models/m.glb");
    EXPECT_NE(served.find("/FromTheCopy at"), std::string::npos) << served;
}

// The folder is pruned at the end of a run that converted a model: copies
// whose model file is gone, of another format version, and temporary files
// of a write cut short a while ago go; a live model's copy and a write
// under way stay.
TEST(ModelCacheFileTest, ARunThatConvertsPrunesCopiesOfModelsThatAreGone) {
    Harness h;
    h.UseFixtureAssets();
    const std::string small = ReadFile(std::string(PH_SOURCE_ASSETS) + "/models/small.glb");
    for (const char* name : {"models/kept.glb", "models/gone.glb"}) {
        h.assets.Write(name, small);
        Settle(h.assets / name);
        Import(h, name);
    }
    GltfImporter::ClearCache();
    const std::string kept = ConvertedPath(h, "models/kept.glb");
    const std::string gone = ConvertedPath(h, "models/gone.glb");
    ASSERT_TRUE(fs::exists(kept) && fs::exists(gone));
    fs::remove(h.assets / "models/gone.glb");
    const std::string folder = fs::path(kept).parent_path().string();
    const std::string other = folder + "/0123.model"; // another format version
    std::string bytes = ReadFile(kept);
    bytes[8] ^= 0x7f;
    WriteFile(other, bytes);
    const std::string cut = kept + ".new-AbC123", underWay = kept + ".new-XyZ789";
    WriteFile(cut, "PHMODEL\n");
    fs::last_write_time(cut, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    WriteFile(underWay, "PHMODEL\n");

    // A run that reads its copies only leaves the folder alone.
    Import(h, "models/kept.glb");
    GltfModelCache::WriteBuiltHierarchies();
    EXPECT_TRUE(fs::exists(gone));
    // One that converts prunes it.
    h.assets.Write("models/new.glb", small);
    Settle(h.assets / "models/new.glb");
    Import(h, "models/new.glb");
    LogLines log;
    GltfModelCache::WriteBuiltHierarchies();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(ConvertedPath(h, "models/new.glb")));
    EXPECT_TRUE(fs::exists(underWay));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(cut));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("removed 3 converted copies"), std::string::npos)
        << log.lines[0].second;
    GltfImporter::ClearCache();
}

// A skinned mesh's posed copy and its node's place (under the model's root)
// come back from the copy as the conversion made them.
TEST(ModelCacheFileTest, ASkinnedModelComesBackAsConverted) {
    Harness h;
    h.UseFixtureAssets();
    std::string gltf =
        ReadFile(std::string(PH_TEST_FIXTURES) + "/../importing/real/SimpleSkin.gltf");
    // A transform of the skinned node's own, which its joints override.
    std::size_t node = gltf.find(R"({"skin":0,"mesh":0})");
    ASSERT_NE(node, std::string::npos);
    gltf.replace(node, 19, R"({"skin":0,"mesh":0,"translation":[5,0,0]})");
    h.assets.Write("models/skin.gltf", gltf);
    Settle(h.assets / "models/skin.gltf");
    std::string first = Import(h, "models/skin.gltf");
    ASSERT_NE(first.find("Model/Node0 at 0,0,0:"), std::string::npos) << first;
    GltfImporter::ClearCache();
    ASSERT_TRUE(fs::exists(ConvertedPath(h, "models/skin.gltf")));
    EXPECT_EQ(Import(h, "models/skin.gltf"), first);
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
        Settle(h.assets / "models/m.glb");
        std::string first = Import(h, "models/m.glb");
        std::string converted = ConvertedPath(h, "models/m.glb");
        GltfImporter::ClearCache();
        std::string sound = ReadFile(converted);
        WriteFile(converted, c.spoil(sound));
        GltfImporter::ClearCache();
        LogLines log;
        EXPECT_EQ(Import(h, "models/m.glb"), first);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, Log::Level::Warning);
        EXPECT_NE(log.lines[0].second.find(c.reason), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find("converting models/m.glb again"), std::string::npos);
        GltfImporter::ClearCache();
        std::optional<ModelCacheFile::Identity> id =
            ModelCacheFile::Identify(fs::absolute(h.assets / "models/m.glb").string());
        ASSERT_TRUE(id);
        ModelCacheFile::Result again = ModelCacheFile::Read(converted, *id);
        EXPECT_TRUE(again.model) << again.refused; // a sound copy in its place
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
    Settle(h.assets / "models/one.gltf");
    Settle(h.assets / "models/one.bin");
    std::string first = Import(h, "models/one.gltf");
    EXPECT_NE(first.find(" -1,0,0"), std::string::npos) << first;
    GltfImporter::ClearCache();
    ASSERT_TRUE(fs::exists(ConvertedPath(h, "models/one.gltf")));

    h.assets.Write("models/one.bin", buffer(2)); // same size, new bytes
    Settle(h.assets / "models/one.bin", 1);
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
    Settle(h.assets / "models/one.gltf", 2);
    GltfImporter::ClearCache();
    std::string third = Import(h, "models/one.gltf");
    EXPECT_NE(third.find("/Twig at"), std::string::npos) << third;
}

// A model file modified within the last second may change again with the
// same modification time: no copy of it is made until it has settled.
TEST(ModelCacheFileTest, AFileChangedJustNowIsNotCopied) {
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("models/m.glb", ReadFile(std::string(PH_SOURCE_ASSETS) + "/models/small.glb"));
    Import(h, "models/m.glb");
    GltfImporter::ClearCache();
    EXPECT_FALSE(fs::exists(ConvertedPath(h, "models/m.glb")));
    Settle(h.assets / "models/m.glb");
    Import(h, "models/m.glb");
    GltfImporter::ClearCache();
    EXPECT_TRUE(fs::exists(ConvertedPath(h, "models/m.glb")));
}

// A hierarchy read back is used only when every node, leaf and triangle
// number lies inside it and it was made for the mesh's submeshes.
TEST(ModelCacheFileTest, AHierarchyReadBackIsCheckedBeforeUse) {
    // A bumpy 40 x 40 grid: 3,200 triangles in two submeshes, many nodes deep.
    std::vector<Vec3> vertices;
    for (int z = 0; z <= 40; ++z) {
        for (int x = 0; x <= 40; ++x) {
            vertices.emplace_back(x, std::sin(x * 0.7f) + std::cos(z * 0.3f), z);
        }
    }
    std::vector<std::vector<std::uint32_t>> submeshes(2);
    for (std::uint32_t z = 0; z < 40; ++z) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            std::uint32_t a = z * 41 + x, b = a + 1, c = a + 41, d = c + 1;
            submeshes[x < 20 ? 0 : 1].insert(submeshes[x < 20 ? 0 : 1].end(), {a, c, b, b, c, d});
        }
    }
    Bvh built;
    built.Build(vertices, submeshes);
    std::string bytes;
    built.Write(bytes);

    Bvh back;
    ASSERT_TRUE(back.Read(bytes, submeshes));
    for (int i = 0; i < 50; ++i) {
        Vec3 origin(0.5f + i * 0.77f, 10.0f, 0.3f + i * 0.61f), down(0.1f, -1.0f, 0.05f);
        Bvh::Hit a, b;
        ASSERT_EQ(built.CastRay(origin, down, 100.0f, a), back.CastRay(origin, down, 100.0f, b));
        EXPECT_EQ(a.triangle, b.triangle);
        EXPECT_EQ(a.submesh, b.submesh);
        EXPECT_EQ(a.distance, b.distance);
    }

    // The layout Write makes: triangle count (8 bytes), depth (4), then the
    // nodes (a count of 8 bytes, 128 bytes each: 96 of planes, child[4],
    // count[4]), then the packets (160 bytes each, source[4] last).
    constexpr std::size_t kNodes = 20, kNodeSize = 128, kChild = 96, kCount = 112;
    std::uint64_t nodeCount = 0;
    std::memcpy(&nodeCount, bytes.data() + 12, 8);
    ASSERT_GT(nodeCount, 4u);
    auto word = [&](const std::string& b, std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto setWord = [](std::string b, std::size_t at, std::uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // A lane of the root that is an inner node, and one of some node that is a leaf.
    std::size_t inner = 0, leaf = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (word(bytes, kNodes + kCount + 4 * k) == 0) {
            inner = kNodes + 4 * k;
        }
    }
    for (std::size_t n = nodeCount; n-- > 0 && leaf == 0;) {
        if (word(bytes, kNodes + n * kNodeSize + kCount) > 0) {
            leaf = kNodes + n * kNodeSize;
        }
    }
    ASSERT_NE(inner, 0u);
    ASSERT_NE(leaf, 0u);
    std::size_t packets = kNodes + nodeCount * kNodeSize + 8;
    std::vector<std::vector<std::uint32_t>> oneSubmesh = {submeshes[0]};
    oneSubmesh[0].insert(oneSubmesh[0].end(), submeshes[1].begin(), submeshes[1].end());
    struct Case {
        const char* name;
        std::string bytes;
        const std::vector<std::vector<std::uint32_t>>* submeshes;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 1), &submeshes},
        {"a child that is the root itself", setWord(bytes, inner + kChild, 0), &submeshes},
        {"a child past the last node", setWord(bytes, inner + kChild, 1u << 30), &submeshes},
        {"a leaf past the last triangle", setWord(bytes, leaf + kCount, 4000), &submeshes},
        {"a triangle number past the mesh's", setWord(bytes, packets + 144, 3200), &submeshes},
        {"made for other submeshes", bytes, &oneSubmesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bvh bad;
        EXPECT_FALSE(bad.Read(c.bytes, *c.submeshes));
        Bvh::Hit hit;
        EXPECT_FALSE(bad.CastRay(Vec3(5, 10, 5), Vec3(0, -1, 0), 100.0f, hit)); // left empty
    }
}

} // namespace
} // namespace ph
