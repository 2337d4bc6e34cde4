// Kept glyph files: read back as written, and refused with a reason when
// they are not sound or were made from another font file.

#include "backend/text/GlyphCacheFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ph {
namespace {

// Files are written with this key, and the refusal test changes one field in a copy of it, so two
// calls must return equal keys for the sound file to be accepted.
GlyphCacheFile::Key SomeKey() {
    return GlyphCacheFile::Key{"/fonts/some.ttf", 1234, 5678, 42, 48.0f, 6};
}

// 'A' is 3 by 2 and so carries six field bytes; the space has an advance but no size and an empty
// field, which covers a glyph that moves the pen without drawing.
GlyphCacheFile::Glyphs SomeGlyphs() {
    GlyphCacheFile::Glyphs glyphs;
    glyphs[U'A'] = GlyphCacheFile::Glyph{30.5f, -2, -40, 3, 2, {1, 2, 3, 4, 5, 6}};
    glyphs[U' '] = GlyphCacheFile::Glyph{12.0f, 0, 0, 0, 0, {}};
    return glyphs;
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before the
// caller reads them back.
void Put(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GlyphCacheFileTest, GlyphsComeBackAsWritten) {
    test::TempDir dir;
    // The test itself does not create cache/glyphs in the temporary directory, so the write can
    // succeed only if the folders get made on the way.
    const std::string file = GlyphCacheFile::PathFor(dir / "cache/glyphs", "/fonts/some.ttf");
    std::string error;
    ASSERT_TRUE(GlyphCacheFile::Write(file, SomeKey(), SomeGlyphs(), error)) << error;
    GlyphCacheFile::Result read = GlyphCacheFile::Read(file, SomeKey());
    EXPECT_EQ(read.refusal, "");
    ASSERT_EQ(read.glyphs.size(), 2u);
    const GlyphCacheFile::Glyph& a = read.glyphs.at(U'A');
    // Exact comparison is fine here, as 30.5 has an exact binary form.
    EXPECT_EQ(a.advance, 30.5f);
    EXPECT_EQ(a.x, -2);
    EXPECT_EQ(a.y, -40);
    EXPECT_EQ(a.width, 3);
    EXPECT_EQ(a.height, 2);
    EXPECT_EQ(a.field, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(read.glyphs.at(U' ').width, 0);
}

TEST(GlyphCacheFileTest, UnsoundOrForeignFilesAreRefusedWithTheirReason) {
    test::TempDir dir;
    const std::string file = dir / "font.glyphs";
    std::string error;
    ASSERT_TRUE(GlyphCacheFile::Write(file, SomeKey(), SomeGlyphs(), error)) << error;
    const std::string sound = Bytes(file);
    GlyphCacheFile::Key otherFont = SomeKey();
    otherFont.modified += 1;
    GlyphCacheFile::Key otherSize = SomeKey();
    otherSize.basePixels = 64.0f;
    std::string changed = sound;
    // Flipping one bit always changes the byte and leaves the size alone, so the length still fits
    // and the checksum has to catch it.
    changed[changed.size() - 3] ^= 0x40;
    std::string version = sound;
    // Byte 8 belongs to the version number. The expected refusal names version 9 and not the
    // checksum, so the version must be looked at first.
    version[8] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        GlyphCacheFile::Key key;
        const char* refusal;
    };
    const Case cases[] = {
        {"cut", sound.substr(0, sound.size() - 4), SomeKey(), "cut short or too long"},
        {"a byte changed", changed, SomeKey(), "damaged (checksum)"},
        {"another version of the format", version, SomeKey(), "format version 9, not 1"},
        {"another font file", sound, otherFont, "made from another version of the font file"},
        {"another size", sound, otherSize, "made from another version of the font file"},
        {"foreign", std::string(64, 'x'), SomeKey(), "not a glyph cache file"},
        {"empty", "", SomeKey(), "not a glyph cache file"},
    };
    // Each case overwrites the same file, and a refusal must leave no glyphs behind, not even
    // those read before the fault was found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(file, c.bytes);
        GlyphCacheFile::Result read = GlyphCacheFile::Read(file, c.key);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_TRUE(read.glyphs.empty());
    }
    // A file that does not exist gives "none", unlike an empty one, which is refused as not being
    // a glyph cache file.
    EXPECT_EQ(GlyphCacheFile::Read(dir / "missing.glyphs", SomeKey()).refusal, "none");
}

} // namespace
} // namespace ph
