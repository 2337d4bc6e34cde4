// Audio sources: play from the start, play on load, the end of a clip, loops,
// and what reaches the audio output.

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/Files.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

using Requests = std::vector<RecordingAudioOutput::Request>;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { out.Clear(); }
    Harness h;
    Engine& e = h.engine;
    RecordingAudioOutput& out = AudioOutput::Headless();
    std::shared_ptr<const AudioClip> paint = BuiltInResources::Load<AudioClip>("Sounds/DM-CGS-32");
};

TEST_F(AudioSourceTest, PlayStartsFromTheBeginningEachTime) {
    ASSERT_NE(paint, nullptr);
    // As the colouring scene sets it up: added by code, then told not to play on load.
    SceneObject* ctl = e.CreateObject("GameManager");
    auto* aud = ctl->Add<AudioSource>();
    aud->playOnLoad = false;
    aud->clip = paint;
    h.Step(3);
    EXPECT_FALSE(aud->isPlaying());
    EXPECT_TRUE(out.requests().empty());

    aud->Play();
    EXPECT_TRUE(aud->isPlaying());
    h.Step(6, 0.01f);
    EXPECT_NEAR(aud->time(), 0.06, 1e-6);
    e.time.timeScale = 0; // sound keeps real time
    aud->Play();
    EXPECT_EQ(aud->time(), 0);
    h.Step(10, 0.01f);
    EXPECT_NEAR(aud->time(), 0.10, 1e-6);
    EXPECT_EQ(aud->playCount(), 2);
    ASSERT_EQ(out.requests().size(), 2u);
    for (const auto& r : out.requests()) {
        EXPECT_TRUE(r.play);
        EXPECT_EQ(r.clip, "Sounds/DM-CGS-32");
        EXPECT_EQ(r.volume, 1);
        EXPECT_EQ(r.voiceId, aud->voiceId()); // the same voice, restarted
    }

    // Played to its end, the source stops by itself without a stop request.
    h.Step(20, 0.01f);
    EXPECT_FALSE(aud->isPlaying());
    EXPECT_EQ(aud->time(), 0);
    EXPECT_EQ(out.requests().size(), 2u);
}

TEST_F(AudioSourceTest, ScreenDataClipsPlayOnLoadUnlessToldNot) {
    h.UseFixtureAssets();
    h.assets.Write(
        "resources/Sounds/DM-CGS-32.wav",
        Files::ReadAllText(std::string(PH_SOURCE_ASSETS) + "/resources/Sounds/DM-CGS-32.wav"));
    h.OpenFixture("Audio", R"({"objects": [
        {"name": "Loud", "components": [{"type": "AudioSource", "clip": "Sounds/DM-CGS-32",
                                         "volume": 0.5}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "Sounds/DM-CGS-32",
                                          "playOnLoad": false}]},
        {"name": "Empty", "components": [{"type": "AudioSource", "clip": null}]}]})");
    EXPECT_TRUE(e.FindByName("Loud")->Get<AudioSource>()->isPlaying());
    EXPECT_FALSE(e.FindByName("Quiet")->Get<AudioSource>()->isPlaying());
    EXPECT_FALSE(e.FindByName("Empty")->Get<AudioSource>()->isPlaying());
    ASSERT_EQ(out.requests().size(), 1u);
    EXPECT_EQ(out.requests()[0].volume, 0.5f);
    EXPECT_EQ(out.played(), std::vector<std::string>{"Sounds/DM-CGS-32"});
    EXPECT_TRUE(h.logs().empty());

    // A clip that is not there fails the load, naming the object and the field.
    try {
        h.OpenFixture("Bad", R"({"objects": [{"name": "Src", "components": [
            {"type": "AudioSource", "clip": "Sounds/Nope"}]}]})");
        ADD_FAILURE() << "loaded";
    } catch (const ScreenDataError& err) {
        std::string what = err.what();
        for (const char* part : {"screens/Bad.json", "Src", "AudioSource.clip", "Sounds/Nope"}) {
            EXPECT_NE(what.find(part), std::string::npos) << part << " in " << what;
        }
    }
}

TEST_F(AudioSourceTest, LoopsRestartAndDestroyedSourcesStop) {
    SceneObject* o = e.CreateObject("Music");
    auto* loop = o->Add<AudioSource>();
    loop->clip = paint;
    loop->loop = true;
    loop->Play();
    h.Step(30, 0.01f); // past the end of the 0.25 s clip
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_NEAR(loop->time(), 0.05, 1e-3);
    ASSERT_EQ(out.played().size(), 2u);

    // A clone starts afresh on a voice of its own: it plays on load, from the start.
    SceneObject* copy = e.Clone(*o);
    auto* copied = copy->Get<AudioSource>();
    EXPECT_TRUE(copied->isPlaying());
    EXPECT_EQ(copied->playCount(), 1);
    EXPECT_EQ(copied->time(), 0);
    EXPECT_NE(copied->voiceId(), loop->voiceId());
    EXPECT_EQ(out.requests().back().voiceId, copied->voiceId());

    std::uint64_t voice = loop->voiceId();
    e.Destroy(o);
    h.Step();
    ASSERT_FALSE(out.requests().empty());
    EXPECT_FALSE(out.requests().back().play);
    EXPECT_EQ(out.requests().back().voiceId, voice);
}

TEST_F(AudioSourceTest, SourcesThatCannotPlayWarnAndCountTheCall) {
    SceneObject* o = e.CreateObject("Src");
    auto* none = o->Add<AudioSource>();
    none->Play();
    auto* off = o->Add<AudioSource>();
    off->clip = paint;
    off->enabled = false;
    off->Play();
    EXPECT_FALSE(none->isPlaying());
    EXPECT_FALSE(off->isPlaying());
    EXPECT_EQ(none->playCount(), 1);
    EXPECT_TRUE(out.requests().empty());
    EXPECT_TRUE(h.Logged("AudioSource on 'Src' has no clip"));
    EXPECT_TRUE(h.Logged("AudioSource on 'Src' is disabled"));
}

} // namespace
} // namespace ph::test
