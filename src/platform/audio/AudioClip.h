#pragma once
// A sound in memory: 16-bit signed samples, interleaved when there are two
// channels. Read from RIFF/WAVE files holding PCM of 8 or 16 bits, mono or
// stereo; anything else is rejected with an error naming the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class AudioClip {
public:
    // Throws std::invalid_argument for a rate or channel count out of range or
    // a sample count that is no whole number of frames.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    static constexpr const char* kResourceExtension = ".wav"; // a built-in resource file
    // Parses a WAVE file's bytes; throws std::runtime_error naming `name`.
    static std::shared_ptr<const AudioClip> Decode(const std::vector<std::uint8_t>& bytes,
                                                   const std::string& name);

    const std::string& name() const { return name_; } // resource path, e.g. "Sounds/DM-CGS-32"
    int sampleRate() const { return sampleRate_; }    // frames per second
    int channels() const { return channels_; }        // 1 or 2
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frameCount() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    double duration() const { return static_cast<double>(frameCount()) / sampleRate_; } // seconds

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<std::int16_t> samples_;
};

} // namespace ph
