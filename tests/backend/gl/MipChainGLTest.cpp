// The mipmap levels made on the processor look as the driver's own
// glGenerateMipmap makes them, for sides that halve evenly and sides that do not.

#include "GlFixture.h"

#include "backend/gl/MipChain.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace ph::test {
namespace {

// A texture level read back through a framebuffer (OpenGL ES has no glGetTexImage).
std::vector<std::uint8_t> ReadLevel(GLuint texture, int level, int width, int height) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

TEST(MipChainTest, EvenSidesAverageTwoByTwoAndOddOnesWeighTheirNeighbours) {
    // 2 × 2 → 1 × 1: the rounded average of the four.
    const std::uint8_t square[] = {0, 10, 255, 255, 1, 20, 255, 255, 2, 30, 0, 255, 3, 41, 0, 0};
    MipChain::Level one = MipChain::Halve(2, 2, square);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    EXPECT_EQ(one.rgba, (std::vector<std::uint8_t>{2, 25, 128, 191}));
    // 3 × 1 → 1 × 1: the middle texel's centre is the sample, the middle texel alone.
    const std::uint8_t row[] = {0, 0, 0, 0, 90, 60, 30, 200, 255, 255, 255, 255};
    EXPECT_EQ(MipChain::Halve(3, 1, row).rgba, (std::vector<std::uint8_t>{90, 60, 30, 200}));
    // The sizes of the chain, down to 1 × 1 whatever the sides.
    std::vector<std::uint8_t> picture(5 * 12 * 4, 7);
    std::vector<std::pair<int, int>> sizes;
    for (const MipChain::Level& level : MipChain::Below(5, 12, picture.data())) {
        sizes.emplace_back(level.width, level.height);
        EXPECT_TRUE(std::all_of(level.rgba.begin(), level.rgba.end(),
                                [](std::uint8_t v) { return v == 7; }));
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{2, 6}, {1, 3}, {1, 1}}));
    EXPECT_TRUE(MipChain::Below(1, 1, picture.data()).empty());
}

TEST_F(GlTest, MipLevelsMatchTheDriversOwnWithinAStep) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{64, 64}, {96, 96}, {37, 10}, {1, 9}, {130, 3}};
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
        for (std::uint8_t& v : rgba) {
            v = static_cast<std::uint8_t>(random());
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Each level made from the driver's level above it: the same
        // arithmetic within a step of rounding. Our whole chain: those steps
        // may add up level by level (3 at most on noise, down to 1 × 1).
        std::vector<std::uint8_t> above = rgba;
        int width = c.width, height = c.height, level = 0;
        for (const MipChain::Level& chained : MipChain::Below(c.width, c.height, rgba.data())) {
            ++level;
            SCOPED_TRACE("level " + std::to_string(level));
            const MipChain::Level ours = MipChain::Halve(width, height, above.data());
            ASSERT_EQ(ours.width, chained.width);
            ASSERT_EQ(ours.height, chained.height);
            std::vector<std::uint8_t> theirs = ReadLevel(texture, level, ours.width, ours.height);
            int worst = 0, chainWorst = 0;
            for (std::size_t i = 0; i < theirs.size(); ++i) {
                worst = std::max(worst, std::abs(int(theirs[i]) - int(ours.rgba[i])));
                chainWorst = std::max(chainWorst, std::abs(int(theirs[i]) - int(chained.rgba[i])));
            }
            EXPECT_LE(worst, 1);
            EXPECT_LE(chainWorst, 3);
            above = theirs;
            width = ours.width;
            height = ours.height;
        }
        glDeleteTextures(1, &texture);
    }
}

} // namespace
} // namespace ph::test
