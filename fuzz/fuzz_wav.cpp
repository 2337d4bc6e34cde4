// Sound decoding: any bytes as a WAVE file.

#include "FuzzSupport.h"

#include "platform/audio/AudioClip.h"

#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        auto clip = ph::AudioClip::Decode(bytes, "fuzz.wav");
        (void)clip->duration();
    } catch (const std::exception&) {
    }
    return 0;
}
