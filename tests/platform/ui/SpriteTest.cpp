// Decoding pictures: files that carry nothing where the decoder expects data.

#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ph {
namespace {

std::vector<std::uint8_t> Shipped(const std::string& relative) {
    std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty image-data chunk before the first real one (found by fuzzing: the
// decoder copied from a null buffer) decodes to the same picture.
TEST(SpriteTest, AnEmptyImageDataChunkChangesNothing) {
    std::vector<std::uint8_t> png = Shipped("resources/Sprites/Circle.png");
    std::string file(png.begin(), png.end());
    std::size_t idat = file.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0};
    std::vector<std::uint8_t> padded = png;
    padded.insert(padded.begin() + static_cast<long>(idat - 4), std::begin(empty), std::end(empty));

    auto plain = Sprite::Decode(png, "Circle.png");
    auto withEmpty = Sprite::Decode(padded, "padded.png");
    EXPECT_EQ(withEmpty->width(), plain->width());
    EXPECT_EQ(withEmpty->pixels(), plain->pixels());
}

// Pictures are PNG only: a PNM header whose width overflows (found by fuzzing)
// is no readable image, like any other format.
TEST(SpriteTest, OtherFormatsAreRefused) {
    std::string pnm = "P5 55 " + std::string(60, '3') + "1";
    std::vector<std::uint8_t> bytes(pnm.begin(), pnm.end());
    try {
        Sprite::Decode(bytes, "Bad.png");
        ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Bad.png: not a readable image", 0), 0u) << e.what();
    }
}

} // namespace
} // namespace ph
