/*
 * Keeps a list of voices, each a shared clip with a fractional read position, and sums them into
 * one output block per Mix call. Play and Stop edit the list; Mix advances the positions and drops
 * the voices that have run out, so a sound carries on from one block to the next through its
 * stored position. Sums are built in a float buffer and turned into 16-bit samples at the end.
 */
#include "backend/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ph {

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(sampleRate), channels_(channels) {
    if (sampleRate < 1 || channels < 1 || channels > 2) {
        throw std::invalid_argument("audio mixer: " + std::to_string(sampleRate) + " Hz, " +
                                    std::to_string(channels) + " channels");
    }
}

void AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, std::uint64_t voiceId) {
    // Comes before the clip check: an id has at most one voice, and playing an empty clip still
    // ends the sound that had the id.
    Stop(voiceId);
    // Mix relies on this check: with no frames, the unsigned frameCount() - 1 would wrap to a huge
    // index.
    if (!clip || clip->frameCount() == 0) {
        return;
    }
    voices_.push_back({std::move(clip), std::clamp(volume, 0.0f, 1.0f), voiceId, 0.0});
}

void AudioMixer::Stop(std::uint64_t voiceId) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [voiceId](const Voice& v) { return v.id == voiceId; }),
                  voices_.end());
}

void AudioMixer::Mix(std::int16_t* out, int frameCount) {
    if (frameCount <= 0) {
        return;
    }
    std::size_t sampleCount = static_cast<std::size_t>(frameCount) * channels_;
    // Clears the sums left by the last block; assign reuses the memory when the block is no larger
    // than before.
    accumulator_.assign(sampleCount, 0.0f);
    for (Voice& voice : voices_) {
        const AudioClip& clip = *voice.clip;
        const std::vector<std::int16_t>& samples = clip.samples();
        const int clipChannels = clip.channels();
        const double last = static_cast<double>(clip.frameCount() - 1);
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output moves by 0.5, so each
        // clip frame lasts two output frames.
        const double step = static_cast<double>(clip.sampleRate()) / sampleRate_;
        for (int frame = 0; frame < frameCount && voice.position <= last; ++frame) {
            std::size_t i0 = static_cast<std::size_t>(voice.position);
            // The last frame is its own neighbour, which keeps the read inside the clip. Elsewhere
            // the two are blended: position 2.5 gives i0 = 2, i1 = 3 and t = 0.5, so samples 100
            // and 200 yield 150.
            std::size_t i1 = std::min(i0 + 1, clip.frameCount() - 1);
            float t = static_cast<float>(voice.position - static_cast<double>(i0));
            for (int c = 0; c < channels_; ++c) {
                // Stereo clips on a mono output are averaged; mono clips feed every channel.
                float value = 0;
                if (clipChannels == channels_) {
                    float a = samples[i0 * clipChannels + c];
                    float b = samples[i1 * clipChannels + c];
                    value = a + (b - a) * t;
                } else if (clipChannels == 1) {
                    float a = samples[i0];
                    float b = samples[i1];
                    value = a + (b - a) * t;
                } else {
                    float a = 0.5f * (samples[i0 * 2] + samples[i0 * 2 + 1]);
                    float b = 0.5f * (samples[i1 * 2] + samples[i1 * 2 + 1]);
                    value = a + (b - a) * t;
                }
                accumulator_[static_cast<std::size_t>(frame) * channels_ + c] +=
                    value * voice.volume;
            }
            voice.position += step;
        }
    }
    // Done after the loop above, since erasing there would invalidate the iteration. The test is
    // the reverse of that loop's condition, so a voice stays exactly as long as it has a frame
    // left to give.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     return v.position >
                                            static_cast<double>(v.clip->frameCount() - 1);
                                 }),
                  voices_.end());
    for (std::size_t i = 0; i < sampleCount; ++i) {
        // Clamping comes before the narrowing: two voices at 30000 and 10000 sum to 40000 and are
        // held at 32767 instead of wrapping to a negative sample.
        out[i] = static_cast<std::int16_t>(
            std::lround(std::clamp(accumulator_[i], -32768.0f, 32767.0f)));
    }
}

} // namespace ph
