// The celebration's sound: silent while the scene is being painted, played
// once when the celebration starts, and a clear error without a source.

#include "ColouringFixture.h"

#include "colouring/CelebrationSound.h"

namespace ph::test {
namespace {

class CelebrationSoundTest : public ColouringFixture {
protected:
    // Paints the whole scene as a player would; returns the frames it took.
    int Finish() {
        Autoplay autoplay(h.engine);
        int frames = 0;
        while (!autoplay.finished() && autoplay.failure().empty() && frames < 5000) {
            autoplay.BeforeFrame();
            h.Step();
            ++frames;
        }
        EXPECT_TRUE(autoplay.finished()) << autoplay.failure();
        return frames;
    }
    AudioSource* Source() {
        CelebrationSound* sound = h.engine.FindComponent<CelebrationSound>();
        return sound ? sound->object().Get<AudioSource>() : nullptr;
    }
};

TEST_F(CelebrationSoundTest, PlaysOnceWhenTheLastColourIsFinished) {
    SeedDatabase("Scene1");
    GameManager& manager = Open("Scene1");
    AudioSource* source = Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->playCount(), 0); // not on load
    Finish();
    h.Step(2);
    EXPECT_TRUE(manager.celeParticlesOrNot);
    EXPECT_EQ(source->playCount(), 1);
    h.Step(120);
    EXPECT_EQ(source->playCount(), 1);
}

TEST_F(CelebrationSoundTest, WithoutAnAudioSourceItSaysWhatIsMissing) {
    SeedDatabase("Scene1");
    Open("Scene1");
    h.engine.FindByTag("Scene")->Add<CelebrationSound>(); // the model root has no AudioSource
    Finish();
    h.Step(2);
    EXPECT_TRUE(h.Logged("CelebrationSound on 'Herd': no AudioSource beside it to "
                         "play; add one with the celebration clip"));
}

} // namespace
} // namespace ph::test
