// Picture decoding: any bytes as an image file.

#include "FuzzSupport.h"

#include "platform/ui/Sprite.h"

#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        auto sprite = ph::Sprite::Decode(bytes, "fuzz.png");
        // A decoded picture must hold exactly four bytes a pixel. The sides are widened before
        // multiplying so that the product cannot overflow an int; the trap, unlike an exception,
        // counts as a finding.
        if (sprite->pixels().size() != static_cast<std::size_t>(sprite->width()) *
                                           static_cast<std::size_t>(sprite->height()) * 4) {
            __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
