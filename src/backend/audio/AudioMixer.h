#pragma once
// Mixes the sounding voices into 16-bit output frames: each voice plays one
// clip from its start at its volume, resampled (linear) to the output rate,
// mono clips on every output channel. A voice ends at its clip's end.
//
// Not synchronised: the audio device calls Mix on its own thread and guards
// Play and Stop with its lock.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ph {

class AudioMixer {
public:
    // `channels` is 1 or 2.
    AudioMixer(int sampleRate, int channels);

    // Starts the clip from its start; a voice id that is sounding restarts.
    void Play(std::shared_ptr<const AudioClip> clip, float volume, std::uint64_t voiceId);
    void Stop(std::uint64_t voiceId);

    // Fills `frameCount` interleaved frames (silence where nothing sounds) and
    // advances the voices.
    void Mix(std::int16_t* out, int frameCount);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1;
        std::uint64_t id = 0;
        double position = 0; // in clip frames
    };

    int sampleRate_;
    int channels_;
    std::vector<Voice> voices_;
    std::vector<float> accumulator_;
};

} // namespace ph
