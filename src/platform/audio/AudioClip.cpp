/*
 * Builds validated sound clips and decodes WAVE bytes into them. Decode walks the file's chunks,
 * remembering the format fields and where the sample data lies, and checks them only after the
 * walk, so the two chunks may come in either order. It then converts the samples to signed 16-bit
 * and hands them to the constructor, which makes its own check of rate, channels and sample count.
 * Problems in the file are thrown as errors that begin with the clip's name.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <stdexcept>

namespace ph {

AudioClip::AudioClip(std::string name, int sampleRate, int channels,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels),
      samples_(std::move(samples)) {
    // The members are tested because the parameters have been moved from. The channel range comes
    // before the remainder, which would otherwise divide by zero; 5 samples in 2 channels are
    // refused.
    if (sampleRate_ <= 0 || channels_ < 1 || channels_ > 2 ||
        samples_.size() % static_cast<std::size_t>(channels_) != 0) {
        throw std::invalid_argument("audio clip " + name_ + ": " + std::to_string(channels_) +
                                    " channels at " + std::to_string(sampleRate_) + " Hz with " +
                                    std::to_string(samples_.size()) + " samples is no valid clip");
    }
}

// [SECTION] WAVE parsing

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    // Little-endian, whatever the host's byte order. Each byte is widened to unsigned before
    // shifting, so a high top byte does not shift into a sign bit.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

} // namespace

std::shared_ptr<const AudioClip> AudioClip::Decode(const std::vector<std::uint8_t>& bytes,
                                                   const std::string& name) {
    // Always throws; the return type only lets callers write "return fail(...)".
    auto fail = [&name](const std::string& what) -> std::shared_ptr<const AudioClip> {
        throw std::runtime_error(name + ": " + what);
    };
    const std::uint8_t* data = bytes.data();
    // The size test comes first, so the comparisons stay inside the buffer. The length stored in
    // the RIFF header is not consulted.
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        return fail("not a RIFF/WAVE file");
    }
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = data + at;
        std::size_t size = U32(chunk + 4);
        // Subtracting avoids the overflow that at + 8 + size could cause, and the loop condition
        // ensures the result is not negative.
        if (size > bytes.size() - at - 8) {
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                        "' runs past the end of the file (truncated?)");
        }
        const std::uint8_t* body = chunk + 8;
        // Chunks other than these two are skipped. If one of them is repeated, the last one
        // counts.
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                return fail("format chunk too short");
            }
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            bits = U16(body + 14);
            if (format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (size < 40) {
                    return fail("extensible format chunk too short");
                }
                format = U16(body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into the caller's bytes, which outlive this call; the samples are copied out
            // below.
            pcm = body;
            pcmSize = size;
        }
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14. If the last chunk lacks its padding byte,
        // the position passes the end and the loop simply stops.
        at += 8 + size + (size & 1); // chunks are padded to an even size
    }
    if (!haveFormat) {
        return fail("no format chunk");
    }
    if (!pcm) {
        return fail("no data chunk");
    }
    if (format != kFormatPcm) {
        return fail("unsupported encoding " + std::to_string(format) +
                    " (only uncompressed PCM is read)");
    }
    if (bits != 8 && bits != 16) {
        return fail("unsupported sample size of " + std::to_string(bits) +
                    " bits (8 or 16 are read)");
    }
    if (channels != 1 && channels != 2) {
        return fail("unsupported channel count " + std::to_string(channels) +
                    " (mono or stereo are read)");
    }
    // The upper limit also guarantees that the rate fits the int it is cast to below.
    if (rate == 0 || rate > 384000) {
        return fail("unsupported sample rate " + std::to_string(rate));
    }
    // 16-bit stereo has 4 bytes per frame, so 10 data bytes give 2 frames and the last 2 bytes are
    // ignored. The checks above keep the divisor from being zero; an empty data chunk yields a
    // clip without samples.
    std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    std::size_t frames = pcmSize / frameBytes; // a torn last frame is dropped
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bits == 8) {
            // Centres the range on zero: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            samples[i] = static_cast<std::int16_t>((pcm[i] - 128) * 256); // 8-bit is unsigned
        } else {
            samples[i] = static_cast<std::int16_t>(U16(pcm + 2 * i));
        }
    }
    return std::make_shared<const AudioClip>(name, static_cast<int>(rate), channels,
                                             std::move(samples));
}

} // namespace ph
