#pragma once
// Where the game sits in the drawable: all of it, whatever its shape; the
// user interface follows the shape (Canvas.h: portrait up to 3:4, spread
// across the width beyond). Headless; the window's run and the input feed use
// the same area.

#include <algorithm>

namespace ph {

struct GameArea {
    int x = 0, width = 0, height = 0; // pixels of the drawable; the area spans its height

    static GameArea Of(int drawableWidth, int drawableHeight) {
        return {0, std::max(drawableWidth, 1), std::max(drawableHeight, 1)};
    }
};

} // namespace ph
