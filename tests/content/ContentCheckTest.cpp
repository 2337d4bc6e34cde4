// The content check over every shipped colouring screen, and the check itself
// on deliberately broken copies of the guide's small scene.

#include "content/ContentCheck.h"

#include "app/Autoplay.h"
#include "colouring/GameManager.h"
#include "database/GameDatabase.h"
#include "home/PaidScenes.h"
#include "platform/3d/Animation.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Sprite.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace ph::content {
namespace {

// Puts each line on an indented row of its own, so an empty list gives "" and a caller can either
// compare the result with "" or append it to a failure message.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += "\n  " + line;
    }
    return out;
}

// Matches a whole line exactly. The palette cases use this instead of comparing whole lists,
// because one changed colour may break more than one rule at a time.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// [SECTION] Colour science

TEST(ColourScience, Ciede2000MatchesThePublishedPairs) {
    struct Case {
        Lab x, y;
        double expected;
    };
    // The expected values carry four decimals, so the tolerance of 5e-5 below is half a unit of
    // their last digit.
    const Case cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    // Both argument orders are checked, because the palette check compares unordered pairs and
    // must not depend on which slot comes first.
    for (const Case& c : cases) {
        EXPECT_NEAR(DeltaE2000(c.x, c.y), c.expected, 5e-5);
        EXPECT_NEAR(DeltaE2000(c.y, c.x), c.expected, 5e-5);
    }
}

TEST(ColourScience, SimulatedDeficienciesMergeTheirConfusedColours) {
    const Color red{0.8f, 0.2f, 0.2f, 1}, green{0.45f, 0.45f, 0.1f, 1};
    const Color blue{0.2f, 0.4f, 0.9f, 1}, teal{0.2f, 0.55f, 0.65f, 1};
    // Red and green must first be clearly apart under normal vision; otherwise halving that
    // distance below would prove little about the simulation.
    double normalRG = DeltaE2000(LabOf(red), LabOf(green));
    EXPECT_GT(normalRG, 20);
    EXPECT_LT(DeltaE2000(LabOf(red, Vision::Deuteranopia), LabOf(green, Vision::Deuteranopia)),
              normalRG / 2);
    EXPECT_LT(DeltaE2000(LabOf(red, Vision::Protanopia), LabOf(green, Vision::Protanopia)),
              normalRG / 2);
    // For blue and teal the distance must merely shrink under tritanopia, a weaker demand than the
    // halving asked of red and green.
    double normalBT = DeltaE2000(LabOf(blue), LabOf(teal));
    EXPECT_LT(DeltaE2000(LabOf(blue, Vision::Tritanopia), LabOf(teal, Vision::Tritanopia)),
              normalBT);
    // Index 0 is the lightness, and full white must land on 100. This pins the scale on which the
    // thresholds against white are measured.
    EXPECT_NEAR(LabOf(Color::White())[0], 100.0, 1e-3);
}

// [SECTION] A colouring screen opened headless

class SceneCheck : public ::testing::Test {
protected:
    // Runs before each test body, so the stored guide value and the screen size are in place
    // before a scene opens. 540 x 960 has the same proportions as the first entry of kShapes, 1080
    // x 1920.
    void SetUp() override {
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        h.engine.screenSize = {540, 960}; // 9:16 portrait
    }
    // The scene is prepared in the database before the screen opens, and one frame is stepped
    // before the manager is looked up, since the checks want a screen whose controller has
    // started. The result can be null, so callers assert on it before use.
    GameManager* Open(const std::string& scene) {
        GameDatabase::PrepareScene(scene);
        h.Open(scene);
        h.Step();
        return h.engine.FindComponent<GameManager>();
    }
    // Reads the source asset itself, not the loaded screen. When the file is absent or malformed,
    // parse throws and the calling test fails with that exception.
    static nlohmann::json Screen(const std::string& scene) {
        std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/screens/" + scene + ".json");
        return nlohmann::json::parse(in);
    }
    // The model that the screen data loads under the object of that tag.
    static std::string ModelTagged(const std::string& scene, const std::string& tag) {
        // Searches depth first in file order; std::function gives the lambda a name by which it
        // can call itself. An object with the right tag but no model does not end the search: its
        // children and later siblings are still looked at.
        std::function<std::string(const nlohmann::json&)> find = [&](const nlohmann::json& list) {
            for (const nlohmann::json& object : list) {
                if (object.value("tag", "") == tag && object.contains("model")) {
                    return object["model"].get<std::string>();
                }
                if (object.contains("children")) {
                    // An empty string means nothing was found in this branch, so the loop goes on
                    // to the next sibling; the first model found is passed straight up.
                    if (std::string m = find(object["children"]); !m.empty()) {
                        return m;
                    }
                }
            }
            return std::string();
        };
        return find(Screen(scene).value("objects", nlohmann::json::array()));
    }
    static std::string StillModel(const std::string& scene) {
        return ModelTagged(scene, "AnimalsNoColor");
    }
    // The slots of the still model as shipped (the screen whitens its own copy).
    std::vector<PaletteEntry> ShippedSlots(const std::string& scene) {
        // The import goes into the same engine that may hold an open screen, so the temporary
        // object is destroyed once its colours are read. Otherwise the later checks would share
        // the engine with a second copy of the model.
        SceneObject* root = h.engine.CreateObject("PaletteOf" + scene);
        GltfImporter::Import(h.engine, *root, StillModel(scene));
        std::vector<PaletteEntry> slots = SlotColours(*root);
        h.engine.Destroy(root);
        h.Step();
        return slots;
    }
    test::GameHarness h;
};

// [SECTION] Every shipped scene

std::vector<std::string> ShippedScenes() {
    // The number stands first in the pair so that sorting is numeric: Scene2 comes before Scene10,
    // while sorting the names as text would put Scene10 first.
    std::vector<std::pair<int, std::string>> found;
    const std::regex name("Scene([0-9]+)");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PH_SOURCE_ASSETS) + "/screens")) {
        std::smatch m;
        // The match results point into this string, so it needs a name and must live until m[1]
        // has been read.
        std::string stem = entry.path().stem().string();
        // The whole stem has to match: "Scene12" gives 12, while a stem such as "Scene1b" is
        // passed over.
        if (std::regex_match(stem, m, name)) {
            found.emplace_back(std::stoi(m[1]), stem);
        }
    }
    // A directory is listed in no particular order, and AreScene1ToScene48 compares the result
    // with an ordered list.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [n, s] : found) {
        out.push_back(s);
    }
    return out;
}

TEST(ShippedScenes, AreScene1ToScene48) {
    std::vector<std::string> expected;
    for (int n = 1; n <= 48; ++n) {
        expected.push_back("Scene" + std::to_string(n));
    }
    // Comparing whole lists catches a gap as well as an extra: a missing Scene7 and an added
    // Scene49 both fail, so a new scene means raising the 48 above.
    EXPECT_EQ(ShippedScenes(), expected);
}

TEST(ShippedScenes, HaveDisplayNamesOfTheirOwn) {
    std::map<std::string, std::string> names; // scene -> display name
    for (const std::string& scene : ShippedScenes()) {
        std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/screens/" + scene + ".json");
        nlohmann::json screen = nlohmann::json::parse(in);
        if (screen.contains("displayName") && screen["displayName"].is_string()) {
            names[scene] = screen["displayName"].get<std::string>();
        } else {
            // The scene is entered even without a usable name, because CheckDisplayNames can
            // report just the scenes it finds in the map. A displayName that is not a string
            // counts as missing too.
            names[scene] = "";
        }
    }
    EXPECT_EQ(Joined(CheckDisplayNames(names)), "");
}

TEST(ShippedScenes, FinishedPicturesDifferFromEachOther) {
    std::vector<std::pair<std::string, std::shared_ptr<const Sprite>>> pictures;
    for (const std::string& scene : ShippedScenes()) {
        const std::string file =
            std::string(PH_SOURCE_ASSETS) + "/resources/FinishSprite/Finish" + scene + ".png";
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // Stops the test at the first missing or empty picture, before its bytes reach the
        // decoder, and names the file.
        ASSERT_FALSE(bytes.empty()) << "no picture " << file;
        pictures.emplace_back(scene, Sprite::Decode(bytes, file));
    }
    std::vector<std::string> problems;
    // A start value far above the distances expected, so the first pair compared becomes the
    // closest so far.
    double closest = 1e9;
    std::string closestPair;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Starting at i + 1 compares each pair once and no picture with itself, which would give
        // 0. For 48 scenes that is 48 * 47 / 2 = 1128 comparisons.
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            double d = PictureDistance(*pictures[i].second, *pictures[j].second);
            std::string pair = pictures[i].first + " and " + pictures[j].first;
            if (d < closest) {
                closest = d;
                closestPair = pair;
            }
            if (d < kMinPictureDistance) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "%s: finished pictures only %.1f apart (at least %.1f wanted)",
                              pair.c_str(), d, kMinPictureDistance);
                problems.push_back(text);
            }
        }
    }
    // Recorded on a passing run as well, so the test report shows how much room is left above
    // kMinPictureDistance.
    RecordProperty("closest", closestPair + " " + std::to_string(closest));
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Joins the opened-screen fixture with a scene name as parameter, so each shipped scene runs as a
// test of its own with a harness of its own.
class ShippedScene : public SceneCheck, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedScene, CanBeReadAndFinished) {
    const std::string scene = GetParam();
    GameManager* gm = nullptr;
    // A load error is turned into a failure that names the scene. FAIL also leaves the test body,
    // so nothing below runs on a half-opened screen.
    try {
        gm = Open(scene);
    } catch (const std::exception& e) {
        FAIL() << scene << ": the screen does not load: " << e.what();
    }
    ASSERT_NE(gm, nullptr) << scene << ": no GameManager";
    std::vector<std::string> problems = CheckParts(h.engine, scene);
    // The three checks share one signature. Their lines are collected instead of asserted one by
    // one, so a single run lists all of a scene's problems. CheckFraming uses the camera as it
    // stands and goes first; CheckFramingShapes puts the screen size and the fitted start back
    // before CheckReachable needs them.
    for (auto* check : {&CheckFraming, &CheckFramingShapes, &CheckReachable}) {
        for (std::string& p : check(h.engine, scene)) {
            problems.push_back(std::move(p));
        }
    }
    const std::vector<PaletteEntry> slots = ShippedSlots(scene);
    for (std::string& p : CheckPalette(scene, slots)) {
        problems.push_back(std::move(p));
    }
    // The setting: a ground under the herd and a background that the colours stand out against.
    const std::vector<PaletteEntry> backdrop = Backdrop(h.engine);
    // The first entry is the camera's background colour, so fewer than two entries means that no
    // ground material was found.
    if (backdrop.size() < 2) {
        problems.push_back(scene + ": no ground (materials named \"Ground...\" under the object "
                                   "named \"Setting\")");
    }
    for (std::string& p : CheckBackdrop(scene, slots, backdrop)) {
        problems.push_back(std::move(p));
    }
    // Counts the still model's parts and the setting, but not the animated twin. A renderer
    // without a mesh adds 0.
    std::size_t triangles = 0;
    for (const auto& ref : gm->allMeshRenderer) {
        triangles += ref->mesh ? ref->mesh->triangleCount() : 0;
    }
    if (SceneObject* setting = h.engine.FindByName("Setting")) {
        for (MeshRenderer* r : setting->GetInChildren<MeshRenderer>()) {
            triangles += r->mesh ? r->mesh->triangleCount() : 0;
        }
    }
    // Membership in the paid list picks the budget: 30000 triangles for a paid scene, 5000 for a
    // free one.
    const auto& paid = PaidSceneList();
    for (std::string& p : CheckTriangles(
             scene, triangles, std::find(paid.begin(), paid.end(), scene) != paid.end())) {
        problems.push_back(std::move(p));
    }
    // One file for the herd: the animated twin loads the still model's file.
    if (ModelTagged(scene, "AnimalsAnimation") != StillModel(scene)) {
        problems.push_back(scene + ": the animated twin loads " +
                           ModelTagged(scene, "AnimalsAnimation") + ", not the still model " +
                           StillModel(scene));
    }
    // The still model stands still while the player colours it.
    std::vector<std::pair<Vec3, Quat>> poses;
    for (const auto& ref : gm->allMeshRenderer) {
        poses.emplace_back(ref->object().transform.position(), ref->object().transform.rotation());
    }
    h.Step(30);
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const Transform& t = gm->allMeshRenderer[i]->object().transform;
        // A quaternion and its negative describe the same rotation, hence the absolute value of
        // the dot product. The dot is the cosine of half the angle turned, so the limit of 1 -
        // 1e-6 allows about 0.16 degrees.
        if (glm::length(t.position() - poses[i].first) > 1e-5f ||
            std::abs(glm::dot(t.rotation(), poses[i].second)) < 1 - 1e-6f) {
            problems.push_back(scene + ": part '" + gm->allMeshRenderer[i]->object().name +
                               "' of the still model moves");
            // One moving part is enough to report; if the whole model moves, the list is not
            // flooded with a line for each part.
            break;
        }
    }
    // The animated twin: hidden until the end, moving, and made of the same parts.
    SceneObject* twin = gm->animalsAnimation.get();
    if (!twin) {
        problems.push_back(scene + ": no object tagged \"AnimalsAnimation\"");
    } else {
        auto anims = twin->GetInChildren<Animation>(true);
        // The empty test must come first, because front() on an empty list is undefined.
        if (anims.empty() || anims.front()->clips.empty()) {
            problems.push_back(scene + ": the animated twin has no animation clip");
        }
        // Comparing sets of names ignores order, yet differs in both directions: a part missing
        // from the twin fails, and so does one that only the twin has.
        std::set<std::string> still, moving;
        for (const auto& ref : gm->allMeshRenderer) {
            still.insert(ref->object().name);
        }
        for (MeshRenderer* r : twin->GetInChildren<MeshRenderer>(true)) {
            moving.insert(r->object().name);
        }
        if (still != moving) {
            problems.push_back(scene + ": the animated twin's parts differ from the still model's");
        }
    }
    // The gallery's pictures (tools/content/make_pictures.sh).
    for (const std::string& picture : {"CaptureSprite/" + scene, "FinishSprite/Finish" + scene}) {
        if (!BuiltInResources::Load<Sprite>(picture)) {
            problems.push_back(scene + ": no picture " + picture);
        }
    }
    // An EXPECT, not an ASSERT, so the scene is still played through below when its content has
    // problems.
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    Autoplay autoplay(h.engine);
    // Plays until autoplay finishes or reports a failure; the limit of 20000 frames keeps a stuck
    // scene from hanging the run. BeforeFrame goes before Step so that what it does is there for
    // that frame.
    for (int frame = 0; frame < 20000 && !autoplay.finished() && autoplay.failure().empty();
         ++frame) {
        autoplay.BeforeFrame();
        h.Step();
    }
    EXPECT_TRUE(autoplay.finished())
        << scene << ": autoplay does not finish: " << autoplay.failure() << " ("
        << autoplay.Summary() << ")";
    EXPECT_TRUE(gm->celeParticlesOrNot) << scene << ": no celebration after the last colour";
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedScene, ::testing::ValuesIn(ShippedScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The scene name becomes the last part of the test name, as in
                             // Content/ShippedScene.CanBeReadAndFinished/Scene12, so one scene can
                             // be run by filter. GoogleTest accepts only letters, digits and
                             // underscores here.
                             return info.param;
                         });

// [SECTION] The check on broken copies of Scene1

TEST_F(SceneCheck, NamesAPartHiddenInsideAnother) {
    GameManager* gm = Open("Scene1");
    ASSERT_NE(gm, nullptr);
    // The untouched scene has to pass first, so that the problem found below can come only from
    // the change made to the part.
    ASSERT_TRUE(CheckReachable(h.engine, "Scene1").empty());
    MeshRenderer *eyes = nullptr, *body = nullptr;
    for (const auto& ref : gm->allMeshRenderer) {
        if (ref->object().name == "Eyes") {
            eyes = ref.get();
        } else if (ref->object().name == "Body") {
            body = ref.get();
        }
    }
    ASSERT_TRUE(eyes && body);
    // The eyes are placed at the centre of the body's bounds and set to a twentieth scale, so the
    // body surrounds them and takes the ray first. The whole list is compared, which also shows
    // that no other part became unreachable.
    eyes->object().transform.SetPosition(body->bounds().center);
    eyes->object().transform.SetLocalScale({0.05f, 0.05f, 0.05f});
    EXPECT_EQ(CheckReachable(h.engine, "Scene1"),
              std::vector<std::string>{"Scene1: part 'Eyes' cannot be tapped: no ray from the "
                                       "orbit band reaches it first"});
}

TEST_F(SceneCheck, NamesAPartOutsideTheStartingView) {
    GameManager* gm = Open("Scene1");
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(CheckFraming(h.engine, "Scene1").empty());
    for (const auto& ref : gm->allMeshRenderer) {
        if (ref->object().name == "Head") {
            // Nine units along the world's x axis take the head out of the view whatever its own
            // rotation is. The other parts stay put, so the head must be the one part named.
            ref->object().transform.Translate({9, 0, 0}, Space::World);
        }
    }
    EXPECT_EQ(CheckFraming(h.engine, "Scene1"),
              std::vector<std::string>{
                  "Scene1: part 'Head' is cut off at the edge of the starting view"});
}

TEST_F(SceneCheck, NamesTheBrokenColours) {
    const std::vector<PaletteEntry> shipped = ShippedSlots("Scene1");
    ASSERT_TRUE(CheckPalette("Scene1", shipped).empty()) << Joined(CheckPalette("Scene1", shipped));
    // Returns a changed copy, so the cases do not affect each other. With firstOnly the later
    // slots of that name keep their shipped colour, which is how one material name comes to have
    // two colours.
    auto with = [&](const std::string& name, Color c, bool firstOnly = false) {
        std::vector<PaletteEntry> slots = shipped;
        for (PaletteEntry& s : slots) {
            if (s.name == name) {
                s.color = c;
                if (firstOnly) {
                    break;
                }
            }
        }
        return slots;
    };
    // Scene1: PigPink #f29ea8, Snout #db6b80, Eye #0f0d14, Hoof #4d3324, Tail #c74d6b.
    Color pig{0.95f, 0.62f, 0.66f, 1};
    struct Case {
        const char* what;
        std::vector<PaletteEntry> slots;
        std::string expected;
    };
    // The hex codes in the messages are the channels times 255, rounded: 0.62 gives 158 or 9e, and
    // 0.625 gives 159 or 9f. That single step makes 'Snout' a near match of 'PigPink' instead of
    // the same colour.
    const Case cases[] = {
        {"two near-identical colours", with("Snout", {0.95f, 0.625f, 0.66f, 1}),
         "Scene1: colours 'PigPink' #f29ea8 and 'Snout' #f29fa8 are only 0.5 apart under normal "
         "vision (CIEDE2000, at least 8.0 wanted)"},
        {"one colour under two names", with("Snout", pig),
         "Scene1: colours 'PigPink' #f29ea8 and 'Snout' #f29ea8 are the same colour under two "
         "names"},
        {"white paint", with("Eye", Color::White()),
         "Scene1: colour 'Eye' #ffffff matches the unpainted white"},
        {"cream that reads as white", with("Eye", {0.97f, 0.96f, 0.93f, 1}),
         "Scene1: colour 'Eye' #f7f5ed is only 4.2 from the unpainted white (CIEDE2000, at "
         "least 8.0 wanted)"},
        {"a name with two colours", with("PigPink", {0.9f, 0.5f, 0.3f, 1}, true),
         "Scene1: material 'PigPink' has two colours, #e6804d and #f29ea8 (one name, one colour)"},
        {"told apart by hue alone, lost to deuteranopia", with("Tail", {0.2f, 0.7f, 0.5f, 1}),
         "Scene1: colours 'Snout' #db6b80 and 'Tail' #33b380 are only 1.4 apart under "
         "deuteranopia (CIEDE2000, at least 3.0 wanted)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems = CheckPalette("Scene1", c.slots);
        EXPECT_TRUE(Has(problems, c.expected)) << c.what << ":" << Joined(problems);
    }
}

TEST(DisplayNames, NamesTheMissingAndTheSharedOnes) {
    // Of two scenes sharing a name, the later one is reported and points back to the first. Names
    // are compared with case, so "farm" does not clash with "Farm".
    EXPECT_EQ(CheckDisplayNames(
                  {{"Scene1", "Farm"}, {"Scene2", ""}, {"Scene3", "Farm"}, {"Scene4", "farm"}}),
              (std::vector<std::string>{"Scene2: no \"displayName\" in its screen data",
                                        "Scene3: display name 'Farm' is Scene1's too"}));
}

TEST(Backdrop, NamesTheColoursLostAgainstIt) {
    // 'Red' stands in two slots on purpose, as a material used by two parts does, while the check
    // takes one entry per name.
    const std::vector<PaletteEntry> slots = {{"Red", {0.85f, 0.2f, 0.2f, 1}},
                                             {"Green", {0.3f, 0.6f, 0.25f, 1}},
                                             {"Red", {0.85f, 0.2f, 0.2f, 1}}};
    struct Case {
        const char* what;
        Color behind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a deep blue sky", {0.1f, 0.2f, 0.5f, 1}, {}},
        {"a pale sky the white melts into",
         {0.93f, 0.95f, 0.97f, 1},
         {"S: the unpainted white is only 4.1 from the background #edf2f7 (CIEDE2000, at least "
          "15.0 wanted)"}},
        {"a meadow of the herd's own green",
         {0.32f, 0.62f, 0.27f, 1},
         {"S: colour 'Green' #4d9940 is only 1.7 from the background #529e45 (CIEDE2000, at "
          "least 8.0 wanted)"}},
    };
    // The whole list is compared, so a case also proves what is not reported: against the meadow,
    // neither the white nor 'Red' may appear beside 'Green'.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckBackdrop("S", slots, {{"the background", c.behind}}), c.expected) << c.what;
    }
}

TEST(PictureDistance, TellsLayoutAndColourApartButNotAPixel) {
    // Draws a 10 x 10 square on a plain 32 x 32 picture. The square covers rows 12 to 21 and
    // starts at column thingX, so moving it changes the layout while the colours stay the same.
    auto picture = [](Color sky, Color thing, int thingX) {
        std::vector<std::uint8_t> rgba(32 * 32 * 4);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const Color& c =
                    (x >= thingX && x < thingX + 10 && y >= 12 && y < 22) ? thing : sky;
                std::uint8_t* p = &rgba[(y * 32 + x) * 4];
                p[0] = static_cast<std::uint8_t>(c.r * 255);
                p[1] = static_cast<std::uint8_t>(c.g * 255);
                p[2] = static_cast<std::uint8_t>(c.b * 255);
                p[3] = 255;
            }
        }
        return Sprite("test", 32, 32, rgba);
    };
    const Color blue{0.2f, 0.4f, 0.8f, 1}, sand{0.9f, 0.8f, 0.5f, 1}, white = Color::White();
    const Sprite one = picture(blue, white, 11);
    EXPECT_EQ(PictureDistance(one, one), 0.0);
    std::vector<std::uint8_t> rgba = one.pixels();
    // The first byte is the red of the top left pixel, raised from 51 (0.2 * 255) to 255. Averaged
    // with its neighbours it must hardly count.
    rgba[0] = 255; // one pixel of 1024
    EXPECT_LT(PictureDistance(one, Sprite("test", 32, 32, rgba)), 1.0);
    EXPECT_GT(PictureDistance(one, picture(sand, white, 11)), kMinPictureDistance);
    // Moved from column 11 to 0, the square no longer overlaps its old place (columns 11 to 20);
    // moved to 10, it still covers nine of those ten columns. The larger shift must therefore give
    // the larger distance.
    EXPECT_GT(PictureDistance(one, picture(blue, white, 0)),
              PictureDistance(one, picture(blue, white, 10)));
    // Eight bytes are just right for 2 x 1 pixels of four channels, so the sprite itself is well
    // formed and the error has to come from PictureDistance refusing its shape.
    EXPECT_THROW(PictureDistance(one, Sprite("wide", 2, 1, std::vector<std::uint8_t>(8))),
                 std::invalid_argument);
}

} // namespace
} // namespace ph::content
