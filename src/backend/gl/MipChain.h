#pragma once
// The smaller levels of a picture's mipmap, made on the processor: each level
// from the one before, as a driver's own generation makes them (every texel of
// the smaller level the linear filter's sample of the larger one at its centre:
// the average of 2 × 2 texels where a side halves evenly, weighted where it is
// odd). Made here because a software rasteriser compiles a blit program of its
// own for a generated mipmap, which costs far more than the arithmetic on a
// sprite of a few hundred pixels a side.

#include <cstdint>
#include <vector>

namespace ph {

class MipChain {
public:
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba; // rows in the order of the level above
    };

    // The level below one of `width` × `height` RGBA texels: each side halved,
    // rounded down, at least 1. The picture must hold width × height × 4 bytes.
    static Level Halve(int width, int height, const std::uint8_t* rgba);
    // Every level below the picture's, down to 1 × 1 (none for a 1 × 1 picture).
    static std::vector<Level> Below(int width, int height, const std::uint8_t* rgba);
};

} // namespace ph
