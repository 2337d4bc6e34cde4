#include "backend/gl/MipChain.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

// Where the texels of one side of the smaller level sample the larger one:
// the two texels either side of the sample point and the second one's weight.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0; // of `second`
};

std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const float scale = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        // The centre of texel i, in the larger level's texel units, less half
        // a texel: the linear filter's coordinate between texel centres.
        const float at = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const float below = std::floor(at);
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = std::clamp(static_cast<int>(below), 0, from - 1);
        tap.second = std::clamp(static_cast<int>(below) + 1, 0, from - 1);
        tap.weight = at - below;
    }
    return taps;
}

} // namespace

MipChain::Level MipChain::Halve(int width, int height, const std::uint8_t* rgba) {
    Level level;
    level.width = std::max(1, width / 2);
    level.height = std::max(1, height / 2);
    level.rgba.resize(static_cast<std::size_t>(level.width) * level.height * 4);
    const std::vector<Tap> across = Taps(width, level.width);
    const std::vector<Tap> down = Taps(height, level.height);
    const auto texel = [&](int x, int y, int channel) {
        return static_cast<float>(
            rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 +
                 static_cast<std::size_t>(channel)]);
    };
    std::uint8_t* out = level.rgba.data();
    for (const Tap& row : down) {
        for (const Tap& column : across) {
            for (int channel = 0; channel < 4; ++channel) {
                const float upper = texel(column.first, row.first, channel) * (1 - column.weight) +
                                    texel(column.second, row.first, channel) * column.weight;
                const float lower = texel(column.first, row.second, channel) * (1 - column.weight) +
                                    texel(column.second, row.second, channel) * column.weight;
                const float value = upper * (1 - row.weight) + lower * row.weight;
                *out++ = static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return level;
}

std::vector<MipChain::Level> MipChain::Below(int width, int height, const std::uint8_t* rgba) {
    std::vector<Level> levels;
    while (width > 1 || height > 1) {
        levels.push_back(Halve(width, height, rgba));
        width = levels.back().width;
        height = levels.back().height;
        rgba = levels.back().rgba.data();
    }
    return levels;
}

} // namespace ph
