// Mixing voices into device frames.

#include "backend/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ph {
namespace {

// Mixes tiny hand-made clips and compares the exact samples that come out. Each test sets the
// output rate and channel count, plays clips under voice numbers, then pulls frames through the
// Mix helper. Successive pulls continue where the last one stopped, so their order matters.
std::shared_ptr<const AudioClip> Clip(int rate, int channels, std::vector<std::int16_t> samples) {
    return std::make_shared<AudioClip>("test", rate, channels, std::move(samples));
}

std::vector<std::int16_t> Mix(AudioMixer& mixer, int frames) {
    // Prefilled with -1 so that a sample left unwritten cannot pass for silence.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames * mixer.channels()), -1);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, MonoClipFeedsBothChannelsAtItsVolumeThenTheVoiceEnds) {
    AudioMixer mixer(8000, 2);
    mixer.Play(Clip(8000, 1, {1000, 2000, 3000}), 0.5f, 1);
    EXPECT_EQ(Mix(mixer, 4), (std::vector<std::int16_t>{500, 500, 1000, 1000, 1500, 1500, 0, 0}));
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_EQ(Mix(mixer, 1), (std::vector<std::int16_t>{0, 0}));
}

TEST(AudioMixerTest, ClipsAreResampledToTheOutputRate) {
    AudioMixer mixer(16000, 1);
    mixer.Play(Clip(8000, 1, {0, 1000, 2000}), 1.0f, 1);
    // Each output frame advances half a clip sample, so 500 lies midway between 0 and 1000; the
    // sixth frame, at position 2.5, is past the last sample.
    EXPECT_EQ(Mix(mixer, 6), (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 0}));
}

TEST(AudioMixerTest, StereoClipOnMonoOutputIsAveraged) {
    AudioMixer mixer(8000, 1);
    mixer.Play(Clip(8000, 2, {1000, 3000, -2000, 0}), 1.0f, 1);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{2000, -1000}));
}

TEST(AudioMixerTest, VoicesAddUpAndSaturate) {
    AudioMixer mixer(8000, 1);
    mixer.Play(Clip(8000, 1, {30000, -30000, 100}), 1.0f, 1);
    mixer.Play(Clip(8000, 1, {30000, -30000, 200}), 1.0f, 2);
    // The sums 60000 and -60000 are clamped to the 16-bit limits instead of wrapping.
    EXPECT_EQ(Mix(mixer, 3), (std::vector<std::int16_t>{32767, -32768, 300}));
}

TEST(AudioMixerTest, PlayingASoundingVoiceRestartsItAndStopSilencesIt) {
    AudioMixer mixer(8000, 1);
    auto clip = Clip(8000, 1, {1, 2, 3, 4});
    mixer.Play(clip, 1.0f, 7);
    // Moves past 1 and 2, so hearing them again proves the restart.
    Mix(mixer, 2);
    mixer.Play(clip, 1.0f, 7);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{1, 2}));
    mixer.Stop(7);
    EXPECT_EQ(Mix(mixer, 2), (std::vector<std::int16_t>{0, 0}));
}

} // namespace
} // namespace ph
