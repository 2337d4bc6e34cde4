// Screens: loading screen data, switching at the end of the frame, survivors,
// button bindings, and the errors of malformed screen data.

#include "platform/core/CoreTestSupport.h"
#include "platform/ui/Button.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ph::test {
namespace {

// Each test gets a fresh engine in a harness, with the small screens A and B written as asset
// files. Screens are reached in two ways: h.Open loads at once and lets a ScreenDataError out to
// the test, while e.LoadScreen only files a request, which h.Step carries out at the end of its
// frame and whose failure lands in h.errors().
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screens below use the component type "Recorder", and a type name the loader does not
        // know is an error, so the types are registered before any load.
        RegisterCoreTestTypes();
        // The journal is reached through a static call and is not part of the harness, so entries
        // of an earlier test would otherwise still be in it.
        Recorder::Journal().clear();
        h.UseFixtureAssets();
        // The template's Recorder refers to "./Kid", a path relative to its own object, which lets
        // a test tell whether a clone points at its own child or at the template's.
        h.assets.Write("shared/layout.json", R"({
            "templates": [{"name": "Tmpl", "components": [{"type": "Recorder", "other": {"ref": "./Kid"}}],
                           "children": [{"name": "Kid"}]}],
            "objects": [{"name": "Shared", "tag": "Shared"}]
        })");
        // A template in a file of its own: screen A replaces its name and sets a position, while
        // the tag and the child come from here.
        h.assets.Write("shared/thing.json", R"({"object": {"name": "Thing", "tag": "Thing",
            "children": [{"name": "Inner"}]}})");
        h.assets.Write("screens/A.json", R"({
            "include": ["shared/layout.json"],
            "objects": [
                {"name": "Keeper", "keptAcrossScreens": true, "components": [{"type": "Recorder"}]},
                {"name": "Ctl", "components": [{"type": "Recorder", "other": {"template": "Tmpl"}}]},
                {"name": "Btn", "components": [{"type": "Button",
                    "onClick": [{"target": {"ref": "Ctl"}, "action": "Click"}]}]},
                {"template": "shared/thing.json", "name": "Renamed", "position": [1, 2, 3]}
            ]})");
        h.assets.Write("screens/B.json",
                       R"({"objects": [{"name": "OnB", "components": [{"type": "Recorder"}]}]})");
    }
    Harness h;
    // Declared after h, because members are initialised in order of declaration and this one binds
    // to a part of h.
    Engine& e = h.engine;
};

TEST_F(ScreensTest, LoadsObjectsTemplateFilesTemplatesAndBindings) {
    h.Open("A");
    EXPECT_EQ(e.activeScreenName(), "A");
    ASSERT_NE(e.FindByTag("Shared"), nullptr);
    // Looked up by tag, since the screen gave the object another name than the template file has.
    SceneObject* thing = e.FindByTag("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->name, "Renamed");
    EXPECT_EQ(thing->children().at(0)->name, "Inner");
    EXPECT_FLOAT_EQ(thing->transform.localPosition().y, 2);
    EXPECT_EQ(e.FindByName("Tmpl"), nullptr); // templates are not in the scene

    // The template cannot be found by name, yet a {"template": ...} value in the data hands the
    // component a pointer to it.
    SceneObject* tmpl = e.FindByName("Ctl")->Get<Recorder>()->other.get();
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->isTemplate());
    SceneObject* clone = e.Clone(*tmpl);
    // Cloning must redirect references inside the copied tree: the clone's Recorder points at the
    // clone's Kid, not at the Kid of the template.
    EXPECT_EQ(clone->Get<Recorder>()->other.get(), clone->children().at(0));

    // The click travels through the binding in the data: the button's onClick names Ctl as target
    // and "Click" as action, which takes the Recorder's count from 0 to 1.
    e.FindByName("Btn")->Get<Button>()->Click();
    EXPECT_EQ(e.FindByName("Ctl")->Get<Recorder>()->clicks, 1);
}

TEST_F(ScreensTest, SwitchHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    h.Open("A");
    h.Step();
    // Drops what loading A and its first frame wrote, so the entries checked below come from the
    // switching frame on.
    Recorder::Journal().clear();
    e.LoadScreen("B");
    EXPECT_EQ(e.activeScreenName(), "A");
    h.Step();
    EXPECT_EQ(e.activeScreenName(), "B");
    EXPECT_EQ(e.FindByName("Ctl"), nullptr);
    ASSERT_NE(e.FindByName("Keeper"), nullptr);
    EXPECT_NE(e.FindByName("OnB"), nullptr);
    // The old screen's behaviours updated in the switching frame; the new one loads at the switch.
    EXPECT_EQ(Recorder::Journal().back(), "OnB:load");
    // OnB was loaded at the very end of the last frame, so its start belongs to this one.
    h.Step();
    // Searched for anywhere in the journal, as other entries may follow the start within the same
    // frame.
    EXPECT_NE(std::find(Recorder::Journal().begin(), Recorder::Journal().end(), "OnB:start"),
              Recorder::Journal().end());
    e.LoadScreen("A");
    h.Step();
    // Shared is not marked as kept, so the copy of the first visit went away with A and only the
    // newly loaded one is found.
    EXPECT_EQ(e.FindAllByTag("Shared").size(), 1u);
    // Counted over all objects, because a lookup by name gives one object and could not show that
    // there are two.
    int keepers = 0;
    for (SceneObject* o : e.AllObjects()) {
        keepers += o->name == "Keeper";
    }
    EXPECT_EQ(keepers, 2); // the survivor and the new screen's own copy
}

// Files still on their way hold the switch; files that will not come drop it.
TEST_F(ScreensTest, SwitchWaitsForTheScreensFiles) {
    h.Open("A");
    // The callback captures this variable by reference, so assigning to it changes the answer the
    // engine gets at its next question.
    Engine::ScreenFiles files = Engine::ScreenFiles::Coming;
    std::vector<std::string> asked;
    e.screenFiles = [&](const std::string& name) {
        asked.push_back(name);
        return files;
    };
    // The request stays pending over both steps, and each step asks once, which gives the two "B"
    // entries below.
    e.LoadScreen("B");
    h.Step();
    h.Step();
    EXPECT_EQ(e.activeScreenName(), "A");
    EXPECT_EQ(asked, (std::vector<std::string>{"B", "B"}));
    files = Engine::ScreenFiles::Ready;
    h.Step();
    EXPECT_EQ(e.activeScreenName(), "B");

    // Missing, unlike Coming, ends the request: one error is logged and B stays open.
    files = Engine::ScreenFiles::Missing;
    h.ClearLogs();
    e.LoadScreen("A");
    h.Step();
    // With the files now reported as ready, a request that was still pending would switch to A in
    // the next step.
    files = Engine::ScreenFiles::Ready;
    h.Step(); // the dropped request does not come back
    EXPECT_EQ(e.activeScreenName(), "B");
    EXPECT_NE(e.FindByName("OnB"), nullptr);
    ASSERT_EQ(h.errors().size(), 1u);
    EXPECT_NE(h.errors()[0].find("cannot open screen 'A': its files are not on this device"),
              std::string::npos);
    // Two questions while the files were coming, one when ready and one when missing make four;
    // the last step asked nothing, as no request was left.
    EXPECT_EQ(asked.size(), 4u);
}

TEST_F(ScreensTest, MissingOrBrokenScreenKeepsTheCurrentOne) {
    h.Open("A");
    h.assets.Write("screens/Broken.json",
                   R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // One name has no file at all, the other has a file that fails on an unknown component type;
    // both must leave screen A as it was.
    for (const char* name : {"Missing", "Broken"}) {
        h.ClearLogs();
        e.LoadScreen(name);
        h.Step();
        EXPECT_EQ(e.activeScreenName(), "A");
        EXPECT_NE(e.FindByName("Ctl"), nullptr);
        // X stands in the broken file before the faulty component, so it would show up here if
        // objects entered the scene before the whole screen had loaded.
        EXPECT_EQ(e.FindByName("X"), nullptr);
        ASSERT_EQ(h.errors().size(), 1u) << name;
        EXPECT_NE(h.errors()[0].find(std::string("cannot open screen '") + name + "'"),
                  std::string::npos);
    }
}

struct BadScreen {
    const char* json;
    const char* message; // the whole error must contain this
};

TEST_F(ScreensTest, MalformedScreenDataNamesFileObjectAndField) {
    // A message gives the file, then the object as a path from its root ('P/Q' for child Q of P),
    // then the field, with the component type in front for a component's field ('Recorder.lable').
    // Parts that do not apply are left out. The clicks value 4294967297 is 2^32 + 1, which a
    // silent cut to 32 bits would turn into 1.
    const BadScreen cases[] = {
        {R"({"objects": [)", "screens/Bad.json: malformed JSON"},
        {R"({"objects": [{"name": "P", "children": [{"name": "Q", "components": [{"type": "Nope"}]}]}]})",
         "screens/Bad.json: object 'P/Q': field 'type': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "lable": "x"}]}]})",
         "screens/Bad.json: object 'P': field 'Recorder.lable': unknown field of Recorder"},
        {R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "other": {"ref": "Nowhere/Kid"}}]}]})",
         "screens/Bad.json: object 'P': field 'Recorder.other': dangling reference"},
        {R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "label": 3}]}]})",
         "screens/Bad.json: object 'P': field 'Recorder.label': expected a string"},
        {R"({"objects": [{"name": "P", "positon": [0, 0, 0]}]})",
         "screens/Bad.json: object 'P': field 'positon': unknown key"},
        {R"({"objects": [{"name": "P", "position": [0, 0]}]})",
         "screens/Bad.json: object 'P': field 'position': expected an array of 3 numbers"},
        {R"({"objects": [{"template": "shared/none.json"}]})", "shared/none.json: no such file"},
        {R"({"include": ["screens/Bad.json"]})",
         "screens/Bad.json: field 'include': includes itself"},
        {R"({"displayName": 3, "objects": []})",
         "screens/Bad.json: field 'displayName': expected the name as text"},
        // Numbers are range-checked, never truncated, and the file is named.
        {R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "clicks": 4294967297}]}]})",
         "screens/Bad.json: object 'P': field 'Recorder.clicks': expected an integer from "
         "-2147483648 to 2147483647, not 4294967297"},
        {R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "limited": 2000000000}]}]})",
         "screens/Bad.json: object 'P': field 'Recorder.limited': 2000000000 is outside the range "
         "0 to 100"},
        {R"({"objects": [{"name": "P", "position": [1e300, 0, 0]}]})",
         "screens/Bad.json: object 'P': field 'position': expected a number within the float "
         "range"},
        {R"({"objects": [{"name": "P", "position": [1e999, 0, 0]}]})",
         "screens/Bad.json: malformed JSON"},
        // Files only from inside the assets directory.
        {R"({"include": ["../outside.json"]})", "../outside.json: outside the assets directory"},
        {R"({"include": ["shared/../../outside.json"]})",
         "shared/../../outside.json: outside the assets directory"},
        {R"({"objects": [{"template": "/etc/passwd"}]})",
         "/etc/passwd: outside the assets directory"},
        {R"({"include": ["shared/chain1.json"]})", "nested deeper than 16 files"},
    };
    // Each file includes the next, so chain1 holds {"include": ["shared/chain2.json"]}, and the 20
    // links go past the limit of 16 files.
    for (int i = 1; i <= 20; ++i) {
        h.assets.Write("shared/chain" + std::to_string(i) + ".json",
                       R"({"include": ["shared/chain)" + std::to_string(i + 1) + R"(.json"]})");
    }
    // The chain ends in a valid file, so its depth is the only thing that can fail, not a missing
    // file.
    h.assets.Write("shared/chain21.json", "{}");
    for (const BadScreen& c : cases) {
        // All cases share one file name, each overwriting the last, so the expected messages can
        // name screens/Bad.json throughout.
        h.assets.Write("screens/Bad.json", c.json);
        try {
            h.Open("Bad");
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const ScreenDataError& err) {
            EXPECT_NE(std::string(err.what()).find(c.message), std::string::npos)
                << err.what() << "\n  expected: " << c.message;
        }
        // Checked after each case, because the engine is the same for all of them and leftovers
        // would otherwise be blamed on a later case.
        EXPECT_TRUE(e.AllObjects(true).empty()) << "staged objects left behind by " << c.json;
    }
}

// Screen data nested 100,000 deep is refused while it is read, before anything
// walks it (which would overflow the stack).
TEST_F(ScreensTest, DeepNestingIsRefusedWithAClearError) {
    std::string deep;
    // Each round opens an object and an array, and the second loop closes both with "]}", so the
    // text is well-formed JSON and only its depth can be refused.
    for (int i = 0; i < 100000; ++i) {
        deep += R"({"name": "N", "children": [)";
    }
    for (int i = 0; i < 100000; ++i) {
        deep += "]}";
    }
    h.assets.Write("screens/Deep.json", R"({"objects": [)" + deep + "]}");
    try {
        h.Open("Deep");
        ADD_FAILURE() << "loaded";
    } catch (const ScreenDataError& err) {
        // Compared whole, unlike the messages above: the error must not carry an object path or
        // any of the huge input.
        EXPECT_EQ(std::string(err.what()), "screens/Deep.json: nested deeper than 100 levels");
    }
    EXPECT_TRUE(e.AllObjects(true).empty());
}

} // namespace
} // namespace ph::test
