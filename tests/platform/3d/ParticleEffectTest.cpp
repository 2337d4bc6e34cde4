// Particle effects: a burst that flies out in its cone, falls, fades and dies;
// loops, stopping, game time, determinism and play on load.

#include "platform/3d/ParticleEffect.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ph::test {
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    ParticleEffect* Make(const std::string& name) {
        SceneObject* o = e.CreateObject(name);
        o->transform.SetLocalPosition({1, 2, 3});
        o->transform.SetLocalRotation(AngleAxis(90, kRight)); // up turns to +z
        return o->Add<ParticleEffect>();
    }
    Harness h;
    Engine& e = h.engine;
};

TEST_F(ParticlesTest, ABurstFliesOutFallsFadesAndDies) {
    ParticleEffect* ps = Make("Confetti");
    ps->startColor = {1, 0, 0, 1};
    ps->startColor2 = {0, 0, 1, 1};
    h.Step(3);
    EXPECT_FALSE(ps->isPlaying()); // not on load by default
    EXPECT_TRUE(ps->particles().empty());

    ps->Play();
    ASSERT_EQ(ps->particles().size(), 40u);
    EXPECT_TRUE(ps->isPlaying());
    Vec3 axis = ps->object().transform.up();
    for (const Particle& p : ps->particles()) {
        EXPECT_TRUE(PositionMatch(p.position, {1, 2, 3}));
        float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 6 * 0.7f - 1e-4f);
        EXPECT_LE(speed, 6 + 1e-4f);
        float angle = glm::degrees(std::acos(glm::dot(p.velocity / speed, axis)));
        EXPECT_LE(angle, 35 + 1e-3f);
        EXPECT_LE(p.lifetime, 1.2f);
        EXPECT_GE(p.lifetime, 1.2f * 0.75f);
        EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5); // between the two colours
        EXPECT_GE(p.size, 0.3f * 0.8f - 1e-6f);
        EXPECT_LE(p.size, 0.3f * 1.2f + 1e-6f);
    }

    const Particle before = ps->particles()[0];
    h.Step(6, 0.05f);
    const Particle& after = ps->particles()[0];
    EXPECT_GT(glm::length(after.position - before.position), 0.5f);
    EXPECT_NEAR(after.velocity.y, before.velocity.y - 4.9f * 0.3f, 1e-4);
    EXPECT_EQ(after.color.a, 1); // fading starts in the last quarter of life

    h.Step(14, 0.05f); // 1.0 s in: near the end of every life
    ASSERT_FALSE(ps->particles().empty());
    for (const Particle& p : ps->particles()) {
        EXPECT_LT(p.color.a, 1);
    }
    h.Step(5, 0.05f); // 1.25 s: all have died, emission still runs to 1.5 s
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_TRUE(ps->isPlaying());
    h.Step(6, 0.05f); // past 1.5 s
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->playCount(), 1);
}

TEST_F(ParticlesTest, LoopsBurstEachPeriodUntilStopped) {
    ParticleEffect* ps = Make("Fountain");
    ps->loop = true;
    ps->count = 10;
    ps->duration = 0.5f;
    ps->Play();
    h.Step(11, 0.05f); // 0.55 s: the second burst is out, the first still alive
    EXPECT_EQ(ps->particles().size(), 20u);
    h.Step(60, 0.05f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->particles().empty());
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->particles().empty());
    h.Step(20, 0.05f);
    EXPECT_TRUE(ps->particles().empty());
}

TEST_F(ParticlesTest, FollowsGameTime) {
    ParticleEffect* ps = Make("Frozen");
    ps->Play();
    e.time.timeScale = 0;
    h.Step(120);
    EXPECT_EQ(ps->particles().size(), 40u);
    EXPECT_TRUE(PositionMatch(ps->particles()[0].position, {1, 2, 3}));
}

TEST_F(ParticlesTest, RunsAreRepeatableAndSeedsDiffer) {
    ParticleEffect* a = Make("A");
    ParticleEffect* b = Make("B");
    ParticleEffect* c = Make("C");
    c->seed = 2;
    for (ParticleEffect* ps : {a, b, c}) {
        ps->Play();
    }
    h.Step(10);
    ASSERT_EQ(a->particles().size(), b->particles().size());
    for (std::size_t i = 0; i < a->particles().size(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    }
    EXPECT_NE(a->particles()[0].position, c->particles()[0].position);
}

TEST_F(ParticlesTest, ScreenDataSettingsAndPlayOnLoad) {
    h.OpenFixture("Fx", R"({"objects": [
        {"name": "Party", "tag": "CelebrationParticle", "components": [{"type": "ParticleEffect",
            "count": 5, "playOnLoad": true, "startColor": "#ff000080", "gravity": 0}]},
        {"name": "Later", "tag": "CelebrationParticle", "components": [{"type": "ParticleEffect"}]}]})");
    auto* party = e.FindByName("Party")->Get<ParticleEffect>();
    EXPECT_TRUE(party->isPlaying());
    ASSERT_EQ(party->particles().size(), 5u);
    EXPECT_FALSE(e.FindByName("Later")->Get<ParticleEffect>()->isPlaying());
    // Without gravity a particle keeps its velocity.
    Vec3 v = party->particles()[0].velocity;
    h.Step(5);
    EXPECT_TRUE(PositionMatch(party->particles()[0].velocity, v));
}

} // namespace
} // namespace ph::test
