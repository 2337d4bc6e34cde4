#pragma once
// A picture in memory: 8-bit RGBA pixels, rows from the top row down (as image
// files store them; a renderer with a bottom-up texture origin flips on upload),
// and its border: the strips along its edges (its corners, say) that an image
// draws at their own size, one canvas unit a pixel, stretching only what lies
// between them (a picture drawn in nine slices). A PNG file gives its border
// in a tEXt entry "border": four whole numbers of pixels, "left bottom right
// top"; without one the border is empty and the picture stretches whole.

#include "platform/base/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class Sprite {
public:
    // `rgba` holds width × height × 4 bytes; throws std::invalid_argument otherwise.
    Sprite(std::string path, int width, int height, std::vector<std::uint8_t> rgba);
    // The same with a border (pixels: x left, y bottom, z right, w top); throws
    // std::invalid_argument when it is negative or its strips overlap.
    Sprite(std::string path, int width, int height, std::vector<std::uint8_t> rgba, Vec4 border);

    static constexpr const char* kResourceExtension = ".png"; // a built-in resource file
    // The largest picture decoded: a side of 8192 pixels, 16 M pixels (64 MB) in all.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 4096LL * 4096;
    // Decodes the bytes of a PNG file (no other format) with its border; throws
    // std::runtime_error naming `path` when they are no readable PNG, the
    // picture is beyond the size limit or its "border" entry is malformed.
    static std::shared_ptr<const Sprite> Decode(const std::vector<std::uint8_t>& bytes,
                                                const std::string& path);

    const std::string& path() const { return path_; } // resource path or file it came from
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // In pixels: x left, y bottom, z right, w top; = none (0, 0, 0, 0).
    const Vec4& border() const { return border_; }
    bool hasBorder() const { return border_ != Vec4(0.0f); }
    // Unique per sprite made in this process: a key for texture caches.
    std::uint64_t version() const { return version_; }

private:
    std::string path_;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    Vec4 border_{0.0f};
    std::uint64_t version_;
};

} // namespace ph
