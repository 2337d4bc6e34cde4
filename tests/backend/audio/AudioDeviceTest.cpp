// The sound device on SDL's dummy audio driver (no sound card needed): clips
// played through the engine's audio output are mixed in the device's thread.

#include "backend/audio/AudioDevice.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ph {
namespace {

// Plays sounds through AudioDevice and checks how many voices it reports. An AudioSource reaches
// the device through the globally set AudioOutput, while the silent case calls the device
// directly. Mixing runs on another thread, so the end of a clip is polled for: at most 300 sleeps
// of 10 ms, about 3 seconds, before giving up.
bool WaitUntilSilent(const AudioDevice& device) {
    for (int i = 0; i < 300 && device.soundingVoices() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return device.soundingVoices() == 0;
}

TEST(AudioDeviceTest, ThePaintSoundOfAnAudioSourcePlaysFromItsStartToItsEnd) {
    // Must come before the device is built, as SDL reads this variable when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    test::Harness h;
    AudioDevice device;
    ASSERT_FALSE(device.silent()) << SDL_GetError();
    AudioOutput::Set(&device);
    auto* source = h.engine.CreateObject("Paint")->Add<AudioSource>();
    source->clip = BuiltInResources::Load<AudioClip>("Sounds/DM-CGS-32");
    ASSERT_TRUE(source->clip);
    // Keeps the clip well within the 3-second wait.
    ASSERT_LT(source->clip->duration(), 1.5);
    source->Play();
    EXPECT_EQ(device.soundingVoices(), 1u);
    source->Play(); // restarts the same voice
    EXPECT_EQ(device.soundingVoices(), 1u);
    EXPECT_TRUE(WaitUntilSilent(device)) << "the clip played out";

    source->Play();
    source->Stop();
    EXPECT_EQ(device.soundingVoices(), 0u);
    // The output was given a pointer to this local device, so it is cleared before the device is
    // destroyed.
    AudioOutput::Set(nullptr);
}

TEST(AudioDeviceTest, ASilentDeviceAcceptsAndDropsRequests) {
    AudioDevice device(true);
    EXPECT_TRUE(device.silent());
    AudioClip clip("beep", 8000, 1, std::vector<std::int16_t>(80, 1));
    device.Play(clip, 1.0f, 1);
    device.Stop(1);
    EXPECT_EQ(device.soundingVoices(), 0u);
    EXPECT_EQ(device.description(), "silent");
}

} // namespace
} // namespace ph
