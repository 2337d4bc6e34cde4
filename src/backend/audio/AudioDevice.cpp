/*
 * Opens an SDL output stream and feeds it from a mixer that two threads share. SDL's audio thread
 * enters through Callback and pulls mixed frames, while Play, Stop and soundingVoices come from
 * the caller's side and take SDL's device lock around the mixer. A non-zero device_ means that a
 * mixer exists too, so the public methods test device_ alone before they touch mixer_.
 */
#include "backend/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/storage/BuiltInResources.h"

namespace ph {

AudioDevice::AudioDevice(bool silent) {
    if (silent) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    // Set before the device is opened, so that the destructor shuts the subsystem down even when
    // opening fails below.
    audioInitialised_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512; // about 12 ms: a tap's sound starts at once
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        Log::Warning(std::string("no sound device: ") + SDL_GetError());
        return;
    }
    if (have.channels < 1 || have.channels > 2) {
        // Surround layouts: let SDL convert from stereo.
        SDL_CloseAudioDevice(device_);
        // Without the channel flag SDL keeps the two channels asked for and converts them itself;
        // the rate may still differ, so the mixer is built from have, not want.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            Log::Warning(std::string("no sound device: ") + SDL_GetError());
            return;
        }
    }
    mixer_ = std::make_unique<AudioMixer>(have.freq, have.channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    // SDL opens a device paused. It starts here, after mixer_ is set, because Callback uses the
    // mixer without a null check.
    SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
    // Closing ends the callbacks; mixer_ is destroyed after this body, so none can reach a dead
    // mixer.
    if (device_) {
        SDL_CloseAudioDevice(device_);
    }
    if (audioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::Callback(void* self, Uint8* stream, int length) {
    auto* device = static_cast<AudioDevice*>(self);
    // length is in bytes: 2048 bytes of 16-bit stereo are 1024 samples, or 512 frames.
    int frames = length / static_cast<int>(sizeof(std::int16_t)) / device->mixer_->channels();
    device->mixer_->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

void AudioDevice::Play(const AudioClip& clip, float volume, std::uint64_t voiceId) {
    if (!device_) {
        return;
    }
    // Built-in clips are shared with the resource cache; any other is copied so
    // that it may go away while it sounds.
    std::shared_ptr<const AudioClip> shared = BuiltInResources::Load<AudioClip>(clip.name());
    // The copy is made before the lock is taken, so that copying a long clip does not hold up the
    // audio thread.
    if (shared.get() != &clip) {
        shared = std::make_shared<AudioClip>(clip);
    }
    SDL_LockAudioDevice(device_);
    mixer_->Play(std::move(shared), volume, voiceId);
    SDL_UnlockAudioDevice(device_);
}

void AudioDevice::Stop(std::uint64_t voiceId) {
    if (!device_) {
        return;
    }
    SDL_LockAudioDevice(device_);
    mixer_->Stop(voiceId);
    SDL_UnlockAudioDevice(device_);
}

std::size_t AudioDevice::soundingVoices() const {
    if (!device_) {
        return 0;
    }
    SDL_LockAudioDevice(device_);
    std::size_t count = mixer_->voiceCount();
    SDL_UnlockAudioDevice(device_);
    return count;
}

std::string AudioDevice::description() const {
    if (!device_) {
        return "silent";
    }
    return std::to_string(mixer_->sampleRate()) + " Hz, " + std::to_string(mixer_->channels()) +
           " channels (" + driver_ + ")";
}

} // namespace ph
