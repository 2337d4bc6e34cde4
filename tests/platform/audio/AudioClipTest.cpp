// WAVE parsing: the encodings read, the chunk layout, and the files refused.

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ph {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds small WAVE files byte by byte and feeds them to the decoder, so each test controls every
// header field. Numbers are written low byte first; Format makes the body of a format chunk, and
// Riff wraps chunks into a whole file. One test compares decoded samples and properties, the other
// expects an exception for each damaged or unsupported file.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The size field holds the body's own length and leaves out the pad byte: a 3-byte body is written
// with size 3 and takes 4 bytes. The id must have at least four characters, hence the space in
// "fmt ".
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    b.insert(b.end(), id, id + 4);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2) {
        b.push_back(0);
    }
}
Bytes Format(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes f;
    Put16(f, code);
    Put16(f, channels);
    Put32(f, rate);
    // Bytes per second, then bytes per frame: 8-bit stereo at 8000 Hz gives 16000 and 2.
    Put32(f, rate * channels * bits / 8);
    Put16(f, channels * bits / 8);
    Put16(f, bits);
    return f;
}
// A RIFF/WAVE file of the given chunks, in order.
Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    // The form type is part of the body, so the RIFF size counts these four bytes too.
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& [id, content] : chunks) {
        PutChunk(body, id, content);
    }
    Bytes file{'R', 'I', 'F', 'F'};
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(AudioClipTest, ReadsPcmOf8And16BitsMonoAndStereo) {
    // 16-bit mono, with an odd-sized chunk (padded) before the data.
    Bytes pcm16;
    for (std::int16_t s : {0, 1000, -32768, 32767}) {
        Put16(pcm16, static_cast<std::uint16_t>(s));
    }
    // A reader that forgot the pad after the 3-byte LIST chunk would look for the next header one
    // byte early and miss the data.
    auto mono = AudioClip::Decode(
        Riff({{"fmt ", Format(1, 1, 22050, 16)}, {"LIST", Bytes{1, 2, 3}}, {"data", pcm16}}),
        "Sounds/Mono");
    EXPECT_EQ(mono->name(), "Sounds/Mono");
    EXPECT_EQ(mono->sampleRate(), 22050);
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->samples(), (std::vector<std::int16_t>{0, 1000, -32768, 32767}));
    EXPECT_DOUBLE_EQ(mono->duration(), 4.0 / 22050);

    // 8-bit stereo is unsigned around 128; a torn last frame is dropped.
    auto stereo = AudioClip::Decode(
        Riff({{"fmt ", Format(1, 2, 8000, 8)}, {"data", Bytes{128, 255, 0, 129, 7}}}), "s8");
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frameCount(), 2u);
    // Each byte b becomes (b - 128) * 256, so 255 gives 32512 and 0 gives -32768. Five bytes at
    // two per frame make two frames, and the 7 is left over.
    EXPECT_EQ(stereo->samples(), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 256}));

    // The extensible header naming plain PCM as its sub-format.
    Bytes ext = Format(0xFFFE, 1, 44100, 16);
    Put16(ext, 22); // extension size
    Put16(ext, 16); // valid bits
    Put32(ext, 4);  // channel mask
    Put16(ext, 1);  // sub-format GUID, first two bytes: PCM
    // Fills the chunk from 26 to 40 bytes with zeros, so decoding must go by the first two bytes
    // of the GUID.
    ext.resize(40, 0);
    auto extensible = AudioClip::Decode(Riff({{"fmt ", ext}, {"data", pcm16}}), "ext");
    EXPECT_EQ(extensible->samples().size(), 4u);
}

TEST(AudioClipTest, RefusesWhatItCannotPlayNamingTheFile) {
    Bytes pcm(8, 0);
    Bytes truncated = Riff({{"fmt ", Format(1, 1, 44100, 16)}, {"data", pcm}});
    // The data chunk still claims 8 bytes, but only 5 remain.
    truncated.resize(truncated.size() - 3);
    struct Case {
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF/WAVE file"},
        {Bytes{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE file"},
        {truncated, "runs past the end"},
        {Riff({{"data", pcm}}), "no format chunk"},
        {Riff({{"fmt ", Format(1, 1, 44100, 16)}}), "no data chunk"},
        {Riff({{"fmt ", Bytes{1, 0, 1, 0}}, {"data", pcm}}), "format chunk too short"},
        {Riff({{"fmt ", Format(3, 1, 44100, 32)}, {"data", pcm}}), "unsupported encoding 3"},
        {Riff({{"fmt ", Format(1, 1, 44100, 24)}, {"data", pcm}}), "24 bits"},
        {Riff({{"fmt ", Format(1, 3, 44100, 16)}, {"data", pcm}}), "channel count 3"},
        {Riff({{"fmt ", Format(1, 1, 0, 16)}, {"data", pcm}}), "sample rate 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            AudioClip::Decode(c.file, "Sounds/Bad");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the clip's name.
            EXPECT_EQ(what.rfind("Sounds/Bad: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

} // namespace
} // namespace ph
