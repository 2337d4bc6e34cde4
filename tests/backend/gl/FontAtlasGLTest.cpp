// The glyph atlas grows when it is full and the glyphs it held draw as before.

#include "GlFixture.h"

#include "backend/gl/UiBatch.h"
#include "backend/text/FontAtlas.h"

namespace ph::test {
namespace {

TEST_F(GlTest, AGrownAtlasKeepsItsGlyphsWhereTheyWere) {
    if (!renderer->ui().font()) {
        GTEST_SKIP() << "no font at " << PH_FONT_FILE;
    }
    FontAtlas font(PH_FONT_FILE);
    ASSERT_EQ(font.atlasSize(), FontAtlas::kFirstAtlasSize);
    UiBatch batch;
    auto draw = [&](const FontAtlas::Glyph& g, Vec2 lo) {
        const Vec2 size(g.x1 - g.x0, g.y1 - g.y0);
        const Vec2 corners[4] = {lo, lo + Vec2(0, size.y), lo + size, lo + Vec2(size.x, 0)};
        const Vec2 uvs[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
        UiVertex v[6];
        int k = 0;
        for (int i : {0, 1, 2, 0, 2, 3}) {
            v[k++] = UiVertex{corners[i], uvs[i], Color::White(), 0};
        }
        batch.Add(v, 6, font.texture(), UiBatch::Kind::Text);
    };
    const FontAtlas::Glyph first = font.Get(U'R');
    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        draw(first, Vec2(20, 200));
        batch.End();
    });
    const std::vector<std::uint8_t> before = pixels();
    // CJK ideographs until the atlas has doubled twice.
    char32_t next = 0x4E00;
    while (font.atlasSize() < 4 * FontAtlas::kFirstAtlasSize && next < 0x9FFF) {
        font.Get(next++);
    }
    ASSERT_EQ(font.atlasSize(), 4 * FontAtlas::kFirstAtlasSize);
    const FontAtlas::Glyph again = font.Get(U'R');
    EXPECT_EQ(again.u0, first.u0);
    EXPECT_EQ(again.v1, first.v1);
    const FontAtlas::Glyph late = font.Get(next - 1);
    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        draw(again, Vec2(20, 200));
        batch.End();
    });
    int lit = 0, differ = 0;
    for (std::size_t i = 0; i < before.size(); i += 4) {
        lit += before[i] > 128 ? 1 : 0;
        differ += std::abs(int(before[i]) - int(pixels()[i])) > 2 ? 1 : 0;
    }
    EXPECT_GT(lit, 150);
    EXPECT_EQ(differ, 0);
    // The glyph placed last, after the growth, shows too.
    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        draw(late, Vec2(20, 200));
        batch.End();
    });
    int lateLit = 0;
    for (std::size_t i = 0; i < pixels().size(); i += 4) {
        lateLit += pixels()[i] > 128 ? 1 : 0;
    }
    EXPECT_GT(lateLit, 150);
}

} // namespace
} // namespace ph::test
