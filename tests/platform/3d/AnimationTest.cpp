// Node animation: sampling between keys, the player's clock, imported clips
// and clones that animate their own nodes.

#include "platform/3d/Animation.h"
#include "platform/3d/GltfImporter.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace ph {
namespace {

using test::Harness;

// Compares all four components, so a position sample must also leave w at 0. The trace "component
// k" in a failure tells which one is off.
void ExpectNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-5f) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
    }
}

// A rotation key is stored as x, y, z, w. The parts are copied by name because the constructor of
// a glm quaternion takes w first, so a positional copy could easily shift them.
Vec4 QuatValue(float degreesAboutY) {
    Quat q = AngleAxis(degreesAboutY, kUp);
    return Vec4(q.x, q.y, q.z, q.w);
}

TEST(AnimationTest, SamplesBetweenKeys) {
    AnimationChannel move;
    // The spans differ in length, so the fraction has to be divided by the span: 1.25 gives (1.25
    // - 1) / 1 = 0.25 and x = 1, while 3 gives (3 - 2) / 2 = 0.5 and y = 4.
    move.times = {1, 2, 4};
    move.values = {{0, 0, 0, 0}, {4, 0, 0, 0}, {4, 8, 0, 0}};
    AnimationChannel step = move;
    step.interpolation = AnimationInterpolation::Step;
    AnimationChannel turn;
    turn.path = AnimationPath::Rotation;
    turn.times = {0, 1};
    // Halfway, a normalised linear blend would also give 45 degrees. A third of the way it gives
    // about 29.3 instead of 30, so that case is the one that proves a slerp.
    turn.values = {QuatValue(0), QuatValue(90)};
    AnimationChannel cubic; // zero tangents: ease in and out between the values
    cubic.interpolation = AnimationInterpolation::CubicSpline;
    cubic.times = {0, 2};
    // A cubic channel holds three entries per key: in-tangent, value, out-tangent. The value 2 of
    // the second key is therefore entry 1 * 3 + 1 = 4. With zero tangents the curve is 3s² - 2s³;
    // at 0.5 s of 2 s, s = 0.25 gives 0.1875 - 0.03125 = 0.15625, times 2.
    cubic.values = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                    {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}};

    struct Case {
        const char* name;
        // Held by reference, so the channels above must outlive the table.
        const AnimationChannel& channel;
        float time;
        Vec4 expected;
    } cases[] = {
        {"before the first key", move, 0, {0, 0, 0, 0}},
        {"a quarter into the first span", move, 1.25f, {1, 0, 0, 0}},
        {"on a key", move, 2, {4, 0, 0, 0}},
        {"half into the second span", move, 3, {4, 4, 0, 0}},
        {"after the last key", move, 9, {4, 8, 0, 0}},
        {"step holds the earlier key", step, 3.9f, {4, 0, 0, 0}},
        {"rotation slerps", turn, 0.5f, QuatValue(45)},
        {"rotation a third of the way", turn, 1.0f / 3.0f, QuatValue(30)},
        {"cubic midpoint", cubic, 1, {1, 0, 0, 0}},
        {"cubic eases in", cubic, 0.5f, {2 * 0.15625f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.channel.Sample(c.time), c.expected);
    }
}

// A parent with a 2-second clip that moves its child "Mover" from x = 0 to x = 4.
SceneObject* MakeAnimated(Engine& engine) {
    SceneObject* root = engine.CreateObject("Root");
    SceneObject* mover = engine.CreateObject("Mover", root);
    AnimationClip clip;
    clip.name = "Slide";
    clip.duration = 2;
    AnimationChannel channel;
    // The target ties the channel to one node, and the path stays at its default, which drives the
    // local position.
    channel.target = mover;
    channel.times = {0, 2};
    channel.values = {{0, 0, 0, 0}, {4, 0, 0, 0}};
    clip.channels.push_back(channel);
    // The braces copy the clip into the list, so its channels must be complete by now.
    root->Add<Animation>()->clips = {clip};
    return root;
}

TEST(AnimationTest, PlaysLoopsAndStops) {
    Harness h;
    SceneObject* root = MakeAnimated(h.engine);
    SceneObject* mover = root->FindChild("Mover");
    auto* animation = root->Get<Animation>();

    h.Step(1, 0.5f); // starts (at time 0) and advances by this frame
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_FLOAT_EQ(mover->transform.localPosition().x, 1.0f);
    // 0.5 s plus four steps of 0.5 s is 2.5 s; minus the clip's 2 s leaves 0.5 s, so x is back at
    // 4 * 0.5 / 2 = 1.
    h.Step(4, 0.5f); // 2.5 s: looped to 0.5 s
    EXPECT_FLOAT_EQ(animation->time(), 0.5f);
    EXPECT_FLOAT_EQ(mover->transform.localPosition().x, 1.0f);

    animation->loop = false;
    // From 0.5 s this again runs to 2.5 s, but without looping the time stops at the end and the
    // mover keeps the last key.
    h.Step(4, 0.5f);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_FLOAT_EQ(mover->transform.localPosition().x, 4.0f) << "holds the last frame";

    // The mover stands at x = 4 here. With a time scale of 0 it can only come back to 0 if Play
    // rewinds the clip and its first frame is still applied without the clock moving.
    h.engine.time.timeScale = 0;
    EXPECT_TRUE(animation->Play("Slide"));
    h.Step(3, 0.5f);
    EXPECT_FLOAT_EQ(mover->transform.localPosition().x, 0.0f) << "game time stands still";
    EXPECT_FALSE(animation->Play("Missing"));
}

TEST(AnimationTest, ClonesAnimateTheirOwnNodes) {
    Harness h;
    SceneObject* original = MakeAnimated(h.engine);
    // Otherwise the original would play in the same step and its mover would leave x = 0, which
    // the last check rules out. The clone is started by the explicit Play.
    original->Get<Animation>()->playAutomatically = false;
    SceneObject* clone = h.engine.Clone(*original);
    auto* cloned = clone->Get<Animation>();
    // A clone that kept the original's target would move the wrong node. This is an ASSERT because
    // the position checks below mean nothing without it.
    ASSERT_EQ(cloned->clips.at(0).channels.at(0).target.get(), clone->FindChild("Mover"));
    cloned->Play();
    h.Step(1, 1.0f);
    EXPECT_FLOAT_EQ(clone->FindChild("Mover")->transform.localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(original->FindChild("Mover")->transform.localPosition().x, 0.0f);
}

TEST(AnimationTest, ImportedClipsDriveTheAnimalsOfEachCopy) {
    Harness h;
    SceneObject* model = h.engine.CreateObject("Animated");
    // Inactive from the start, so the model serves as a template: only the activated copy may move
    // when the engine steps.
    model->Deactivate();
    GltfImporter::Import(h.engine, *model, "models/medium.glb");
    auto* animation = model->Get<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->clips.size(), 1u);
    const AnimationClip& idle = animation->clips[0];
    EXPECT_EQ(idle.name, "Idle");
    EXPECT_FLOAT_EQ(idle.duration, 2.0f);
    ASSERT_EQ(idle.channels.size(), 8u) << "a bob and a sway for each of the four animals";
    SceneObject* pig = model->FindChild("Pig");
    EXPECT_EQ(idle.channels[0].target.get(), pig);

    SceneObject* copy = h.engine.Clone(*model);
    copy->Activate();
    SceneObject* copiedPig = copy->FindChild("Pig");
    EXPECT_EQ(copy->Get<Animation>()->clips[0].channels[0].target.get(), copiedPig);

    // The rest pose has to be read before the first step, since playing overwrites the node's
    // position and rotation.
    Vec3 rest = copiedPig->transform.localPosition();
    Quat restRotation = copiedPig->transform.localRotation();
    h.Step(1, 0.5f); // half a bob up; the sway is at its widest
    EXPECT_GT(copiedPig->transform.localPosition().y, rest.y + 0.2f);
    EXPECT_NEAR(copiedPig->transform.localPosition().x, rest.x, 1e-4f);
    // Multiplying by the inverse of the rest rotation leaves just the turn added by the clip,
    // whatever way the animal faced at rest.
    float turned =
        glm::degrees(glm::angle(glm::inverse(restRotation) * copiedPig->transform.localRotation()));
    EXPECT_NEAR(turned, 12.0f, 0.1f);
    EXPECT_EQ(pig->transform.localPosition(), rest) << "the inactive original stays put";
}

TEST(AnimationTest, AnimatedModelInScreenDataPlaysOnceShown) {
    Harness h;
    std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/models/small.glb", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Copies the real model into the harness's own assets, where the screen data looks for it. The
    // file is read as binary so that no byte is altered on the way.
    h.assets.Write("models/small.glb", bytes.str());
    h.OpenFixture("Finale", R"({"objects": [{"name": "Animals", "tag": "AnimalsAnimation",
        "active": false, "model": "models/small.glb"}]})");
    SceneObject* animals = h.engine.FindByName("Animals");
    ASSERT_EQ(animals, nullptr) << "inactive objects are not found";
    // Passing true includes inactive objects. The model's root comes first, ahead of the nodes
    // imported beneath it.
    animals = h.engine.AllObjects(true).front();
    ASSERT_EQ(animals->name, "Animals");
    SceneObject* pig = animals->FindChild("Pig");
    Vec3 rest = pig->transform.localPosition();
    // While the object is inactive, steps must leave the pose exactly as imported, hence the
    // comparison without a tolerance.
    h.Step(2, 0.25f);
    EXPECT_EQ(pig->transform.localPosition(), rest);
    animals->Activate();
    h.Step(1, 0.5f);
    EXPECT_GT(pig->transform.localPosition().y, rest.y + 0.2f);
}

} // namespace
} // namespace ph
