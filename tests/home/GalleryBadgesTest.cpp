// What each gallery entry tells of its scene: progress, tick, price and the
// herd's name, from the scene tables and the scenes' shipped files.

#include "app/SceneDump.h"
#include "home/HomeFixture.h"
#include "home/SceneFacts.h"
#include "platform/storage/Files.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace ph::test {
namespace {

// A still model of 8 slots: a mesh of 3 primitives built twice (a node and
// its child) and one of 2; a third mesh no node uses counts for nothing.
constexpr const char* kEightSlotModel = R"({
  "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 2]}],
  "nodes": [{"mesh": 0, "children": [1]}, {"mesh": 0}, {"mesh": 1}],
  "meshes": [{"primitives": [{}, {}, {}]}, {"primitives": [{}, {}]}, {"primitives": [{}]}]})";

std::string Screen(const std::string& displayName, const std::string& model) {
    nlohmann::json screen = {
        {"objects",
         {{{"name", "Herd"},
           {"children", {{{"name", "Still"}, {"tag", "AnimalsNoColor"}, {"model", model}}}}}}}};
    if (!displayName.empty()) {
        screen["displayName"] = displayName;
    }
    return screen.dump();
}

class GalleryBadgesTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        h.assets.Write("models/eight.gltf", kEightSlotModel);
        for (const char* scene : {"Scene1", "Scene2", "Scene3", "Scene5", "Scene6", "Scene7"}) {
            h.assets.Write(std::string("screens/") + scene + ".json",
                           Screen("", "models/eight.gltf"));
        }
    }
    std::string TextOf(const std::string& scene, const std::string& child) {
        SceneObject* o = Entry(scene)->FindChild(child);
        return o && o->activeWithParents() ? o->Require<Text>().text : "(hidden)";
    }
    bool Shown(const std::string& scene, const std::string& child) {
        SceneObject* o = Entry(scene)->FindChild(child);
        return o && o->activeWithParents();
    }
};

TEST_F(GalleryBadgesTest, EachEntryShowsItsProgressTickAndPrice) {
    Sql("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
    Sql("INSERT INTO Score VALUES (0, 500, 0, 0, 0)");
    Scene("Scene1", {1, 2});                 // completed
    Scene("Scene3", {1, 1, 1});              // 3 of 8
    Scene("Scene6", std::vector<int>(8, 1)); // every slot, completion not written
    Scene("Scene2", {});                     // paid, bought, nothing painted yet
    Scene("Scene9", {1});                    // its screen cannot be read here
    Open(true);
    struct Case {
        const char* scene;
        const char* progress;
        bool tick;
        const char* price; // "(hidden)" once bought, or for a free scene
        bool coin;
    } cases[] = {
        {"Scene7", "", false, "(hidden)", false},     // untouched, free
        {"Scene3", "37 %", false, "(hidden)", false}, // 3 of 8, rounded down
        {"Scene6", "99 %", false, "(hidden)", false}, // not finished is never 100 %
        {"Scene1", "100 %", true, "(hidden)", false}, // completed
        {"Scene5", "", false, "1000", true},          // paid, not bought
        {"Scene2", "0 %", false, "(hidden)", false},  // paid and bought
        {"Scene9", "", false, "(hidden)", false},     // slots unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(TextOf(c.scene, "Progress"), c.progress);
        EXPECT_EQ(Shown(c.scene, "Tick"), c.tick);
        EXPECT_EQ(TextOf(c.scene, "Price"), c.price);
        EXPECT_EQ(CoinShown(c.scene), c.coin);
    }
    // The run's --dump carries the same texts.
    nlohmann::json dump = nlohmann::json::parse(SceneDump::Json(h.engine));
    std::map<std::string, std::string> texts;
    for (const auto& o : dump["objects"]) {
        if (o.contains("text")) {
            texts[o["path"].get<std::string>()] = o["text"].get<std::string>();
        }
    }
    const std::string gallery = "Canvas/HomePage/Scrollview/Viewport/HomeScene/";
    EXPECT_EQ(texts[gallery + "Scene3/Progress"], "37 %");
    EXPECT_EQ(texts[gallery + "Scene5/CoinIcon/PriceTag/Price"], "1000");
}

TEST_F(GalleryBadgesTest, AHerdIsNamedByItsScreenDataElseByItsNumber) {
    h.assets.Write("screens/Scene4.json", Screen("Sheep meadow", "models/eight.gltf"));
    h.assets.Write("screens/Scene8.json", R"({"displayName": 12, "objects": []})");
    h.assets.Write("screens/Scene10.json", "{not json");
    h.UseFixtureAssets();
    struct Case {
        const char* scene;
        const char* name;
    } cases[] = {
        {"Scene4", "Sheep meadow"}, {"Scene3", "Herd 3"},   {"Scene8", "Herd 8"},
        {"Scene10", "Herd 10"},     {"Scene77", "Herd 77"}, {"Start", "Start"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneFacts::DisplayName(c.scene), c.name) << c.scene;
    }
}

// A binary glTF holding `json` as its JSON chunk (padded to 4 bytes), then
// `extra` bytes of a binary chunk; `length` overrides the JSON chunk's length.
std::string Glb(std::string json, std::size_t extra, long length = -1) {
    while (json.size() % 4) {
        json += ' ';
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    std::string chunk = u32(length < 0 ? json.size() : static_cast<std::uint32_t>(length)) +
                        "JSON" + json + u32(static_cast<std::uint32_t>(extra)) + "BIN" +
                        std::string(1, '\0') + std::string(extra, '\x7f');
    return "glTF" + u32(2) + u32(static_cast<std::uint32_t>(12 + chunk.size())) + chunk;
}

TEST_F(GalleryBadgesTest, TheSlotsAreCountedFromTheModelFilesJsonOnly) {
    h.assets.Write("models/eight.glb", Glb(kEightSlotModel, 64));
    h.assets.Write("models/cut.glb", Glb(kEightSlotModel, 0, 100000));
    h.assets.Write("models/badnode.gltf", R"({"scenes": [{"nodes": [5]}], "nodes": []})");
    struct Case {
        const char* scene;
        std::string screen;
        std::optional<int> slots;
    } cases[] = {
        {"Scene11", Screen("", "models/eight.gltf"), 8},
        {"Scene12", Screen("", "models/eight.glb"), 8},
        {"Scene13", Screen("", "models/cut.glb"), std::nullopt},         // JSON chunk past the end
        {"Scene14", Screen("", "models/none.glb"), std::nullopt},        // no such file
        {"Scene15", Screen("", "models/badnode.gltf"), std::nullopt},    // a node it lacks
        {"Scene16", R"({"objects": [{"name": "Herd"}]})", std::nullopt}, // no still model
    };
    for (const Case& c : cases) {
        h.assets.Write(std::string("screens/") + c.scene + ".json", c.screen);
    }
    h.UseFixtureAssets();
    for (const Case& c : cases) {
        EXPECT_EQ(SceneFacts::SlotCount(c.scene), c.slots) << c.scene;
    }
}

// The table's text with its header's checksum made again (FNV-1a of the
// lines after it), so that an edited count reads as sound.
std::string Resealed(const std::string& table) {
    std::string body = table.substr(table.find('\n') + 1);
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : body) {
        h = (h ^ c) * 0x100000001B3ull;
    }
    return "paintedherd slot counts 1 " + std::to_string(h) + "\n" + body;
}

// Kept from run to run: served while both files are as they were (a count
// edited in the table shows it is the table's), counted again once either
// changed or the table is damaged; a file changed just now is not kept.
TEST_F(GalleryBadgesTest, SlotCountsAreKeptForFilesAsTheyWere) {
    namespace fs = std::filesystem;
    h.assets.Write("models/settled.gltf", kEightSlotModel);
    h.assets.Write("screens/Scene21.json", Screen("", "models/settled.gltf"));
    h.assets.Write("screens/Scene22.json", Screen("", "models/eight.gltf"));
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
    for (const char* file : {"models/settled.gltf", "screens/Scene21.json"}) {
        fs::last_write_time(h.assets.path() + "/" + file, old);
    }
    h.UseFixtureAssets();
    const std::string table = h.data.path() + "/" + SceneFacts::kCountsFile;
    auto fresh = [&] {
        SceneFacts::ForgetRun();
        return SceneFacts::SlotCount("Scene21");
    };
    EXPECT_EQ(fresh(), 8);
    EXPECT_EQ(SceneFacts::SlotCount("Scene22"), 8);
    SceneFacts::KeepCounts();
    std::string text = Files::ReadAllText(table);
    EXPECT_NE(text.find("/Scene21\t8\t"), std::string::npos) << text;
    EXPECT_EQ(text.find("/Scene22\t"), std::string::npos) << "its model was written just now";

    std::string edited = text;
    edited.replace(edited.find("/Scene21\t8\t"), 11, "/Scene21\t5\t");
    Files::WriteAllText(table, Resealed(edited));
    EXPECT_EQ(fresh(), 5) << "served from the table";

    Files::WriteAllText(table, edited); // the checksum no longer matches
    EXPECT_EQ(fresh(), 8);
    EXPECT_TRUE(h.Logged("is damaged or of another version")) << "damaged table";

    Files::WriteAllText(table, Resealed(edited));
    h.assets.Write("models/settled.gltf", kEightSlotModel); // the same bytes, written again
    fs::last_write_time(h.assets.path() + "/models/settled.gltf", old);
    EXPECT_EQ(fresh(), 8) << "the model's identity changed: never served stale";
    SceneFacts::KeepCounts();
    EXPECT_NE(Files::ReadAllText(table).find("/Scene21\t8\t"), std::string::npos);
    SceneFacts::ForgetRun();
}

TEST_F(GalleryBadgesTest, ProgressTextRoundsDownAndSaysNothingWithoutSlots) {
    struct Case {
        int painted, slots;
        bool completed;
        const char* text;
    } cases[] = {
        {0, 8, false, "0 %"},  {1, 3, false, "33 %"}, {2, 3, false, "66 %"},
        {9, 8, false, "99 %"}, {0, 0, false, ""},     {0, 0, true, "100 %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneFacts::ProgressText(c.painted, c.slots, c.completed), c.text)
            << c.painted << " of " << c.slots;
    }
}

} // namespace
} // namespace ph::test
