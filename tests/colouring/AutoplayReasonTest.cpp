// Autoplay on a scene that cannot be finished says why as soon as it knows,
// naming the colour or the part, instead of playing until the frame limit.

#include "ColouringFixture.h"

#include "platform/3d/GltfImporter.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ph::test {
namespace {

using nlohmann::json;

// The shipped small model with its JSON changed by `edit`, as a GLB.
std::string EditedSmallModel(const std::function<void(json&)>& edit) {
    std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/models/small.glb", std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string glb = read.str();
    std::uint32_t length;
    // In a GLB the JSON chunk's length follows the 12-byte file header, its type is at byte 16 and
    // its text starts at 20. The copy takes the bytes in the machine's own order, which matches
    // the format on little-endian machines.
    std::memcpy(&length, glb.data() + 12, 4);
    json doc = json::parse(glb.substr(20, length));
    edit(doc);
    std::string body = doc.dump();
    // GLB chunks must end on a multiple of four bytes, and JSON is padded with spaces: 10 bytes
    // become 12. This has to come before the lengths below are taken, as both count the padding.
    while (body.size() % 4) {
        body += ' ';
    }
    // What follows the JSON is carried over byte for byte, so an edit must not change the
    // document's buffer sizes or offsets.
    std::string rest = glb.substr(20 + length);
    std::uint32_t total = static_cast<std::uint32_t>(20 + body.size() + rest.size());
    std::uint32_t jsonLength = static_cast<std::uint32_t>(body.size());
    // Only the first 8 bytes, magic and format version, are kept; the total length after them is
    // written anew.
    std::string out = glb.substr(0, 8);
    out.append(reinterpret_cast<const char*>(&total), 4);
    out.append(reinterpret_cast<const char*>(&jsonLength), 4);
    out.append("JSON");
    return out + body + rest;
}

class AutoplayReasonTest : public ColouringFixture {};

TEST_F(AutoplayReasonTest, AnUnfinishableSceneIsNamedWithinASecond) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::string reason;
        int withinFrames;
    } cases[] = {
        {"two materials of one colour",
         [](json& d) {
             // Two materials now share one base colour, so a swatch's colour no longer tells which
             // of them it stands for.
             d["materials"][4]["pbrMetallicRoughness"]["baseColorFactor"] =
                 d["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"];
         },
         "greys nothing but stays in the palette: its colour (0.95, 0.62, 0.66, 1) is also "
         "material 'PigPink''s, whose slots it greys instead; material 'Tail' can never be "
         "painted",
         400},
        {"a colour that reads as the selection grey",
         [](json& d) {
             d["materials"][2]["pbrMetallicRoughness"]["baseColorFactor"] = {0.5, 0.5, 0.5, 1};
         },
         "part 'Eyes' is painted in colour 'Eye', which reads as the selection grey: it looks "
         "unpainted for ever",
         400},
    };
    namespace fs = std::filesystem;
    // The assets are copied first so that the odd model and screens are written into the test's
    // own folder and not among the shipped files.
    fs::copy(PH_SOURCE_ASSETS, h.assets.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    h.UseFixtureAssets();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scene = "Odd" + std::to_string(++n); // a table of its own
        h.assets.Write("models/odd.glb", EditedSmallModel(c.edit));
        h.assets.Write("screens/" + scene + ".json",
                       R"({"include": ["shared/colouring_layout.json"],
            "objects": [{"template": "shared/colouring_controller.json"},
                        {"name": "Herd", "tag": "Scene", "children": [
                            {"name": "Still", "tag": "AnimalsNoColor", "model": "models/odd.glb"}]}]})");
        // Both cases use the path models/odd.glb, so a model cached from the first could otherwise
        // be handed to the second.
        GltfImporter::ClearCache();
        SeedDatabase(scene);
        Open(scene);
        Autoplay autoplay(h.engine);
        int frames = 0;
        // Autoplay acts before each step until it finishes or gives a reason; the 20000 frames
        // only keep the loop from running for ever.
        while (!autoplay.finished() && autoplay.failure().empty() && frames < 20000) {
            autoplay.BeforeFrame();
            h.Step();
            ++frames;
        }
        EXPECT_FALSE(autoplay.finished()) << autoplay.Summary() << " in " << frames << " frames";
        EXPECT_NE(autoplay.failure().find(c.reason), std::string::npos) << autoplay.failure();
        // Far below the loop's cap, this bound fails a reason that is right but comes late.
        EXPECT_LT(frames, c.withinFrames);
        // Leaves the scene before the next pass overwrites the model file it was opened from.
        h.Open("Start");
    }
}

} // namespace
} // namespace ph::test
