#pragma once
// The game is portrait: on a drawable wider than 9:16 it is shown centred at
// full height, with bars at the sides, instead of stretching the UI across.
// Headless; the window's run and the input feed use the same area.

#include <algorithm>
#include <cmath>

namespace ph {

struct PortraitArea {
    int x = 0, width = 0, height = 0; // pixels of the drawable; the area spans its height

    static PortraitArea Of(int drawableWidth, int drawableHeight) {
        int w = std::max(drawableWidth, 1), h = std::max(drawableHeight, 1);
        if (static_cast<long>(w) * 16 <= static_cast<long>(h) * 9) {
            return {0, w, h}; // 9:16 or narrower: all of it
        }
        int width = std::max(static_cast<int>(std::lround(h * 9.0 / 16.0)), 1);
        return {(w - width) / 2, width, h};
    }
};

} // namespace ph
