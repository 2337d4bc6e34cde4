// The glyph atlas grows when it is full and the glyphs it held draw as before;
// the glyphs one atlas made are the next one's, from the data directory.

#include "GlFixture.h"

#include "backend/gl/UiBatch.h"
#include "backend/text/FontAtlas.h"
#include "backend/text/GlyphCacheFile.h"

#include <filesystem>
#include <fstream>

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

TEST_F(GlTest, AnAtlasTakesTheGlyphsAnEarlierOneMadeAndRefusesADamagedFile) {
    if (!renderer->ui().font()) {
        GTEST_SKIP() << "no font at " << PH_FONT_FILE;
    }
    std::filesystem::remove_all(harness.data / GlyphCacheFile::kFolder);
    const std::optional<GlyphCacheFile::Key> key =
        GlyphCacheFile::KeyOf(PH_FONT_FILE, FontAtlas::kBasePixels, FontAtlas::kPadding);
    ASSERT_TRUE(key);
    const std::string file =
        GlyphCacheFile::PathFor(harness.data / GlyphCacheFile::kFolder, key->fontPath);
    FontAtlas::Glyph made;
    {
        FontAtlas font(PH_FONT_FILE);
        made = font.Get(U'R');
        font.Get(U' ');
    }
    GlyphCacheFile::Result kept = GlyphCacheFile::Read(file, *key);
    ASSERT_EQ(kept.refusal, "");
    ASSERT_EQ(kept.glyphs.size(), 2u);
    // A kept glyph edited: the next atlas shows the edit, so it was not made again.
    kept.glyphs.at(U'R').advance = 99.0f;
    std::string error;
    ASSERT_TRUE(GlyphCacheFile::Write(file, *key, kept.glyphs, error)) << error;
    {
        FontAtlas font(PH_FONT_FILE);
        const FontAtlas::Glyph read = font.Get(U'R');
        EXPECT_EQ(read.advance, 99.0f);
        EXPECT_TRUE(read.visible);
        EXPECT_EQ(read.x1 - read.x0, made.x1 - made.x0);
    }
    // Damaged: logged, the glyphs made again and the file written anew.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
    {
        FontAtlas font(PH_FONT_FILE);
        EXPECT_EQ(font.Get(U'R').advance, made.advance);
    }
    EXPECT_TRUE(harness.Logged("glyph cache: " + file + " not used (not a glyph cache file)"));
    EXPECT_EQ(GlyphCacheFile::Read(file, *key).refusal, "");
}

} // namespace
} // namespace ph::test
