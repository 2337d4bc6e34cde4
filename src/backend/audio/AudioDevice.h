#pragma once
// The sound device: an AudioOutput that mixes the engine's voices in SDL's
// audio callback. Where there is no device (no sound card, CI, offscreen runs)
// it is silent: requests are accepted and dropped.

#include "backend/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace ph {

class AudioDevice : public AudioOutput {
public:
    // `silent` opens no device at all. Otherwise a device that cannot be opened
    // is logged as a warning and the output is silent.
    explicit AudioDevice(bool silent = false);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void Play(const AudioClip& clip, float volume, std::uint64_t voiceId) override;
    void Stop(std::uint64_t voiceId) override;

    bool silent() const { return device_ == 0; }
    // Voices still sounding (0 when silent).
    std::size_t soundingVoices() const;
    // "44100 Hz, 2 channels (pulseaudio)", or "silent".
    std::string description() const;

private:
    static void Callback(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    bool audioInitialised_ = false;
    std::unique_ptr<AudioMixer> mixer_;
    std::string driver_;
};

} // namespace ph
