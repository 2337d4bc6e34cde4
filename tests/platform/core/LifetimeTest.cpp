// Lifetime rules the engine enforces: no screen opened while its objects are
// walked, a top-level list that follows reparenting, checked references and
// the needs a behaviour declares for its screen.

#include "platform/core/ComponentRef.h"
#include "platform/core/CoreTestSupport.h"
#include "platform/core/Engine.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Opens a screen at once from a step: from OnUpdate, or from OnLoad.
class Opener : public Behaviour {
    PH_COMPONENT(Opener)
public:
    std::string screen;
    bool fromLoad = false;
    void OnLoad() override {
        if (fromLoad) {
            engine().OpenScreen(screen);
        }
    }
    void OnUpdate() override {
        if (!fromLoad) {
            engine().OpenScreen(screen);
        }
    }
};

// Declares that its screen must have an object tagged "Needed", another named
// "Wanted", a Recorder beside it, and its `target` set.
class Needy : public Behaviour {
    PH_COMPONENT(Needy)
public:
    ObjectRef target;
    ScreenNeeds Needs(const std::string& screenName) const override {
        ScreenNeeds needs;
        needs.tags = {"Needed"};
        needs.names = {"Wanted"};
        if (screenName != "NoRecorderNeeded") {
            needs.components = {"Recorder"};
        }
        if (!target) {
            needs.missingSettings.push_back("target");
        }
        return needs;
    }
};

// Asks for a switch to `screen` from its start.
class Switcher : public Behaviour {
    PH_COMPONENT(Switcher)
public:
    std::string screen;
    void OnStart() override { engine().LoadScreen(screen); }
};

class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTestTypes();
        TypeRegistry::Register<Opener>("Opener")
            .Field("screen", &Opener::screen)
            .Field("fromLoad", &Opener::fromLoad);
        TypeRegistry::Register<Needy>("Needy").Field("target", &Needy::target);
        TypeRegistry::Register<Switcher>("Switcher").Field("screen", &Switcher::screen);
        h.UseFixtureAssets();
        h.assets.Write("screens/Other.json", R"({"objects": [{"name": "OtherThing"}]})");
    }
    Harness h;
    Engine& e = h.engine;
};

TEST_F(LifetimeTest, OpeningAScreenInsideAFrameIsRefusedAndTheFrameGoesOn) {
    h.OpenFixture("First", R"({"objects": [
        {"name": "A", "components": [{"type": "Opener", "screen": "Other"}]},
        {"name": "B", "components": [{"type": "Recorder"}]}]})");
    h.Step(2);
    EXPECT_EQ(e.activeScreenName(), "First");
    EXPECT_NE(e.FindByName("B"), nullptr);
    EXPECT_EQ(e.FindByName("OtherThing"), nullptr);
    EXPECT_TRUE(h.Logged("Engine::OpenScreen('Other') was called inside a frame; use "
                         "Engine::LoadScreen, which switches screens at the end of the frame"));
    // The later behaviour still got its steps in both frames.
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "B:update"), 2);
    // Between frames it is allowed.
    e.OpenScreen("Other");
    EXPECT_NE(e.FindByName("OtherThing"), nullptr);
}

// The load and start errors of the first screen are kept for the runner; the
// loop still logs them and goes on. Errors of later steps or screens are not
// the first screen's start-up, also when it switches in its first frame.
TEST_F(LifetimeTest, TheFirstScreensStartUpErrorsAreKept) {
    Recorder::Journal().clear();
    h.assets.Write("screens/Second.json", R"({"objects": [
        {"name": "Late", "components": [{"type": "Thrower", "in": "OnLoad"}]},
        {"name": "Later", "components": [{"type": "Thrower", "in": "OnStart"}]}]})");
    h.OpenFixture("First", R"({"objects": [
        {"name": "A", "components": [{"type": "Thrower", "in": "OnLoad"}]},
        {"name": "B", "components": [{"type": "Thrower", "in": "OnStart"}]},
        {"name": "C", "components": [{"type": "Thrower"}, {"type": "Recorder"}]},
        {"name": "S", "components": [{"type": "Switcher", "screen": "Second"}]}]})");
    const std::vector<std::string> kept = {"Thrower on 'A': OnLoad failed: boom",
                                           "Thrower on 'B': OnStart failed: boom"};
    EXPECT_EQ(e.firstScreenStartErrors(), std::vector<std::string>{kept[0]});
    h.Step(2);
    EXPECT_EQ(e.activeScreenName(), "Second");
    EXPECT_EQ(e.firstScreenStartErrors(), kept);
    EXPECT_TRUE(h.Logged("Thrower on 'C': OnUpdate failed: boom"));
    EXPECT_TRUE(h.Logged("Thrower on 'Late': OnLoad failed: boom"));
    EXPECT_TRUE(h.Logged("Thrower on 'Later': OnStart failed: boom"));
    EXPECT_EQ(std::count(Recorder::Journal().begin(), Recorder::Journal().end(), "C:update"), 1);
}

TEST_F(LifetimeTest, OpeningAScreenWhileOneIsOpeningIsRefused) {
    h.assets.Write("screens/Loader.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Opener", "screen": "Other", "fromLoad": true}]}]})");
    e.OpenScreen("Loader");
    EXPECT_EQ(e.activeScreenName(), "Loader");
    EXPECT_NE(e.FindByName("A"), nullptr);
    EXPECT_TRUE(h.Logged("Engine::OpenScreen('Other') was called while a screen was opening"));
}

TEST_F(LifetimeTest, TheTopLevelListFollowsReparenting) {
    SceneObject* a = e.CreateObject("A");
    SceneObject* b = e.CreateObject("B");
    SceneObject* child = e.CreateObject("Child", a);
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a, b}));

    child->SetParent(nullptr); // to the top level: listed once, last
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a, b, child}));
    b->SetParent(a); // under another object: no longer top level
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a, child}));
    b->SetParent(child); // from one parent to another: still not top level
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a, child}));
    child->SetParent(nullptr); // already top level: nothing changes
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a, child}));

    e.Destroy(b->parent());
    h.Step();
    EXPECT_EQ(e.roots(), (std::vector<SceneObject*>{a}));
}

TEST_F(LifetimeTest, GoneObjectsAndComponentsAreErrorsNotCrashes) {
    SceneObject* holder = e.CreateObject("Holder");
    ObjectRef ref = holder;
    ComponentRef<Recorder> recorder = holder->Add<Recorder>();
    EXPECT_EQ(&*ref, holder);
    EXPECT_EQ(recorder.get(), holder->Get<Recorder>());
    e.Destroy(holder);
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(recorder);
    EXPECT_THROW(ref->name, std::runtime_error);
    EXPECT_THROW(recorder->clicks, std::runtime_error);
    EXPECT_THROW(*ObjectRef(), std::runtime_error);

    SceneObject* bare = e.CreateObject("Bare");
    try {
        bare->Require<Recorder>();
        FAIL() << "no Recorder on Bare";
    } catch (const MissingComponentError& error) {
        EXPECT_STREQ(error.what(), "object 'Bare' has no Recorder component");
    }
    try {
        e.GetByTag("Nothing");
        FAIL() << "nothing is tagged";
    } catch (const MissingObjectError& error) {
        EXPECT_STREQ(error.what(), "screen '' has no active object tagged 'Nothing'");
    }
    EXPECT_THROW(e.GetByName("Nobody"), MissingObjectError);
}

TEST_F(LifetimeTest, AScreenLackingWhatABehaviourNeedsFailsToLoadNamingIt) {
    const char* complete = R"({"templates": [{"name": "T", "tag": "Needed"}], "objects": [
        {"name": "Wanted"},
        {"name": "N", "components": [{"type": "Needy", "target": {"ref": "."}},
                                     {"type": "Recorder"}]}]})";
    h.assets.Write("screens/Complete.json", complete);
    e.OpenScreen("Complete"); // the tag may come from a template
    EXPECT_NE(e.FindByName("N"), nullptr);

    struct Case {
        const char* name;
        std::string from, to; // what the screen lacks
        const char* error;
    };
    const Case cases[] = {
        {"tag", R"("tag": "Needed")", R"("tag": "Other")",
         "object 'N': field 'Needy': needs an object tagged 'Needed' in screen 'Lacking' (or in a "
         "template of it); there is none"},
        {"name", R"({"name": "Wanted"},)", R"({"name": "Unwanted"},)",
         "object 'N': field 'Needy': needs an object named 'Wanted' in screen 'Lacking'"},
        {"component", R"(,
                                     {"type": "Recorder"})",
         "", "object 'N': field 'Needy': needs a Recorder component on the same object"},
        {"setting", R"({"type": "Needy", "target": {"ref": "."}})", R"({"type": "Needy"})",
         "object 'N': field 'Needy.target': must be set"},
    };
    for (const Case& c : cases) {
        std::string json = complete;
        std::size_t at = json.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        json.replace(at, c.from.size(), c.to);
        h.assets.Write("screens/Lacking.json", json);
        try {
            e.OpenScreen("Lacking");
            ADD_FAILURE() << c.name << ": the screen opened";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(e.activeScreenName(), "Complete") << c.name;
        EXPECT_NE(e.FindByName("N"), nullptr) << c.name;
    }
}

} // namespace
} // namespace ph::test
