// Decoding pictures: files that carry nothing where the decoder expects data,
// and the border a file gives its picture.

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

// The file with a tEXt entry "border" of `value` before its image data.
std::vector<std::uint8_t> WithBorder(std::vector<std::uint8_t> png, const std::string& value) {
    std::string body = std::string("tEXtborder") + '\0' + value;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    crc ^= 0xFFFFFFFFu;
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    std::string chunk = be(static_cast<std::uint32_t>(body.size() - 4)) + body + be(crc);
    // After the signature (8 bytes) and the header chunk (25).
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

TEST(SpriteTest, APictureCarriesTheBorderItsFileGives) {
    auto round = Sprite::Decode(Shipped("resources/Sprites/RoundRect.png"), "RoundRect.png");
    EXPECT_EQ(round->border(), Vec4(32, 32, 32, 32));
    auto circle = Sprite::Decode(Shipped("resources/Sprites/Circle.png"), "Circle.png");
    EXPECT_FALSE(circle->hasBorder());
    // Circle.png is 64 × 64.
    auto given = Sprite::Decode(WithBorder(Shipped("resources/Sprites/Circle.png"), "1 2 3 4"),
                                "Circle.png");
    EXPECT_EQ(given->border(), Vec4(1, 2, 3, 4));
    EXPECT_EQ(given->pixels(), circle->pixels());
}

TEST(SpriteTest, AMalformedBorderIsRefusedNamingTheFile) {
    const std::string notNumbers = "B.png: its \"border\" entry \"";
    const std::pair<const char*, std::string> cases[] = {
        {"1 2 3", notNumbers},
        {"1 2 3 4 5", notNumbers},
        {"a b c d", notNumbers},
        {"-1 0 0 0", notNumbers},
        {"40 0 30 0", "sprite B.png: its border overlaps itself"},
        {"0 64 0 1", "sprite B.png: its border overlaps itself"},
    };
    for (const auto& [value, message] : cases) {
        try {
            Sprite::Decode(WithBorder(Shipped("resources/Sprites/Circle.png"), value), "B.png");
            ADD_FAILURE() << value << " decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << value << ": " << e.what();
        }
    }
}

} // namespace
} // namespace ph
