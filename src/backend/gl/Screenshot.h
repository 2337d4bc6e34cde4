#pragma once
// Writes frames as PNG files (stb_image_write).

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

class Screenshot {
public:
    // Writes width × height RGBA8 pixels (rows from the top down) as an opaque
    // PNG. Throws std::runtime_error naming the path when it cannot be written.
    static void WritePng(const std::string& path, int width, int height,
                         std::vector<std::uint8_t> rgba);
};

} // namespace ph
