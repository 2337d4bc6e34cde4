// Built-in resources: the shipped sprite and sound, missing and malformed
// files, and the cache across assets directories.

#include "platform/storage/BuiltInResources.h"
#include "platform/audio/AudioClip.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Sprite.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace ph::test {
namespace {

// Returns the bytes of a file under the source tree's resources folder. The path includes the
// extension, unlike the paths given to BuiltInResources::Load. Tests use it to place a real
// picture in a fixture directory under another name.
std::string Shipped(const std::string& relative) {
    return Files::ReadAllText(std::string(PH_SOURCE_ASSETS) + "/resources/" + relative);
}

TEST(ResourcesTest, LoadsTheShippedFinishBadge) {
    Harness h;
    auto sprite = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->path(), "FinishSprite/Finish");
    ASSERT_EQ(sprite->width(), 128);
    ASSERT_EQ(sprite->height(), 128);
    ASSERT_EQ(sprite->pixels().size(), 128u * 128 * 4);
    // Rows lie one after another with four bytes a pixel, so pixel (64, 6) starts at (6 * 128 +
    // 64) * 4 = 3328. The pointer leads into the sprite's own buffer.
    auto pixel = [&](int x, int y) { return &sprite->pixels()[(y * 128 + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[3], 0);            // transparent corner
    const std::uint8_t* ring = pixel(64, 6); // the white ring about the disc
    // If the lowest of red, green, blue and alpha is above 250, the pixel is nearly pure white and
    // opaque.
    EXPECT_GT(std::min({ring[0], ring[1], ring[2], ring[3]}), 250);
    const std::uint8_t* green = pixel(64, 12); // the green disc
    EXPECT_GT(green[3], 250);
    // The bytes are widened to int before the addition, so the sum cannot wrap round at 255.
    EXPECT_GT(green[1], green[0] + 60);
    EXPECT_GT(green[1], green[2] + 60);
    // The same resource is shared, not decoded again.
    EXPECT_EQ(BuiltInResources::Load<Sprite>("FinishSprite/Finish"), sprite);
    EXPECT_TRUE(h.errors().empty());
}

TEST(ResourcesTest, TheShippedPaintSoundFadesInAndOut) {
    Harness h;
    auto clip = BuiltInResources::Load<AudioClip>("Sounds/DM-CGS-32");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Sounds/DM-CGS-32");
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_EQ(clip->channels(), 1);
    // The tolerance allows 0.2 to 0.3 seconds, which is 8820 to 13230 samples at 44100 a second.
    EXPECT_NEAR(clip->duration(), 0.25, 0.05);
    const auto& s = clip->samples();
    int peak = 0;
    for (std::int16_t v : s) {
        // Widened to int first, as the lowest sample, -32768, has no positive counterpart in 16
        // bits.
        peak = std::max(peak, std::abs(int{v}));
    }
    EXPECT_GT(peak, 8000);                    // clearly audible
    EXPECT_LT(std::abs(int{s.front()}), 200); // no click at either end
    EXPECT_LT(std::abs(int{s.back()}), 200);
}

TEST(ResourcesTest, MissingResourcesAreNoneAndQuiet) {
    Harness h;
    // Besides absent names, the list holds an empty path, an absolute one, and two spellings that
    // a file system would resolve to the shipped badge. Those last two show that such paths are
    // refused as written, not merely not found.
    for (const char* path :
         {"FinishSprite/FinishScene99", "CaptureSprite/Scene99", "", "/etc/passwd",
          "FinishSprite/../FinishSprite/Finish", "FinishSprite//Finish"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(BuiltInResources::Load<Sprite>(path), nullptr);
        EXPECT_FALSE(BuiltInResources::Has<Sprite>(path));
    }
    // The plain spelling does work, so the refusals above are not due to a missing picture.
    EXPECT_TRUE(BuiltInResources::Has<Sprite>("FinishSprite/Finish"));
    // A sound is not a sprite, nor a sprite a sound.
    EXPECT_EQ(BuiltInResources::Load<Sprite>("Sounds/DM-CGS-32"), nullptr);
    EXPECT_EQ(BuiltInResources::Load<AudioClip>("FinishSprite/Finish"), nullptr);
    // Covers the whole log and not only errors: asking for something absent is an ordinary
    // question.
    EXPECT_TRUE(h.logs().empty());
}

// The header of a 12000 x 12000 PNG (the pixels are never reached).
std::string Huge() {
    std::string png = "\x89PNG\r\n\x1a\n";
    // PNG stores its numbers with the highest byte first: 12000 is 0x2EE0 and becomes the bytes 00
    // 00 2E E0.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit length of 5 keeps the three zero bytes, where a plain C string would end at the
    // first of them.
    std::string ihdr = "IHDR" + be32(12000) + be32(12000) + std::string("\x08\x06\0\0\0", 5);
    // The 13 counts the header's data only: 4 bytes of width, 4 of height and the 5 above, without
    // the name "IHDR". The two zeros after it fill the places of this chunk's checksum and of the
    // length of IDAT.
    return png + be32(13) + ihdr + be32(0) + be32(0) + "IDAT" + be32(0);
}

TEST(ResourcesTest, MalformedFilesAreNoneWithAnErrorNamingTheFile) {
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("resources/Bad/Picture.png", "\x89PNG\r\n\x1a\n but not really");
    h.assets.Write("resources/Bad/Sound.wav", "RIFF");
    h.assets.Write("resources/Bad/Huge.png", Huge());
    // Asking whether a picture is there reads nothing: its fault shows at its first load.
    EXPECT_TRUE(BuiltInResources::Has<Sprite>("Bad/Picture"));
    EXPECT_TRUE(h.errors().empty());
    // Nine loads give three errors, so a file that failed is remembered as unusable and not
    // decoded again.
    for (int use = 0; use < 3; ++use) { // reported at the first use only
        EXPECT_EQ(BuiltInResources::Load<Sprite>("Bad/Picture"), nullptr);
        EXPECT_EQ(BuiltInResources::Load<AudioClip>("Bad/Sound"), nullptr);
        EXPECT_EQ(BuiltInResources::Load<Sprite>("Bad/Huge"), nullptr);
    }
    // The same question was answered with true before the first load; the remembered failure now
    // decides.
    EXPECT_FALSE(BuiltInResources::Has<Sprite>("Bad/Picture")) << "found unusable";
    ASSERT_EQ(h.errors().size(), 3u);
    // Errors stand in the order of the first loads: picture, sound, huge picture. Its 144,000,000
    // pixels break both the limit on each side and the one on the total.
    EXPECT_NE(h.errors()[2].find("12000 x 12000 pixels is beyond the limit of 8192 x 8192 and "
                                 "16777216 pixels"),
              std::string::npos)
        << h.errors()[2];
    EXPECT_NE(h.errors()[0].find(h.assets / "resources/Bad/Picture.png"), std::string::npos)
        << h.errors()[0];
    EXPECT_NE(h.errors()[1].find(h.assets / "resources/Bad/Sound.wav"), std::string::npos)
        << h.errors()[1];
}

TEST(ResourcesTest, TheCacheFollowsTheAssetsDirectory) {
    Harness h;
    auto shipped = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
    ASSERT_NE(shipped, nullptr);
    // Another assets directory holding another picture under the same path.
    h.UseFixtureAssets();
    // This miss must not be remembered: the file written next is found by the following load,
    // without clearing the cache.
    EXPECT_EQ(BuiltInResources::Load<Sprite>("FinishSprite/Finish"), nullptr);
    h.assets.Write("resources/FinishSprite/Finish.png", Shipped("Sprites/Circle.png"));
    auto fixture = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->width(), 64);
    // Two pictures under one path still differ in version, so the version can tell them apart
    // where the path cannot.
    EXPECT_NE(fixture->version(), shipped->version());
    Paths::SetAssetsPath(PH_SOURCE_ASSETS);
    // The very same object comes back, so changing directories set the earlier entries aside
    // without dropping them.
    EXPECT_EQ(BuiltInResources::Load<Sprite>("FinishSprite/Finish"), shipped);
}

TEST(ResourcesTest, AnImportedScenesPicturesComeFromItsOwnDataFolderOnly) {
    Harness h;
    // Only this place, one folder below imports, is accepted. The three copies that follow really
    // exist, so a null for their paths below means the path was refused, not that there was no
    // file.
    h.data.Write("imports/ImportPig/Capture.png", Shipped("Sprites/Circle.png"));
    h.data.Write("imports/Capture.png", Shipped("Sprites/Circle.png"));
    h.data.Write("imports/ImportPig/deep/Capture.png", Shipped("Sprites/Circle.png"));
    h.data.Write("Capture.png", Shipped("Sprites/Circle.png"));
    auto picture = BuiltInResources::Load<Sprite>("imports/ImportPig/Capture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 64);
    for (const char* path : {"imports/Capture", "imports/ImportPig/deep/Capture",
                             "imports/../Capture", "imports/ImportPig/../ImportPig/Capture",
                             "imports//ImportPig/Capture", "imports/ImportPig/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(BuiltInResources::Load<Sprite>(path), nullptr);
    }
    // Cached per data directory: another player's directory does not see it.
    TempDir other;
    // The new data directory is empty, so a picture found here could only come from the cache of
    // the previous one.
    Paths::SetDataPath(other.path());
    EXPECT_EQ(BuiltInResources::Load<Sprite>("imports/ImportPig/Capture"), nullptr);
}

TEST(ResourcesTest, ACachedResourceIsServedWithoutLookingAtItsFileAgain) {
    Harness h;
    h.UseFixtureAssets();
    h.assets.Write("resources/Round/Dot.png", Shipped("Sprites/Circle.png"));
    auto dot = BuiltInResources::Load<Sprite>("Round/Dot");
    ASSERT_NE(dot, nullptr);
    // With the file gone, the next load can succeed only from the cache; once that is cleared, the
    // file is looked for again and is missing.
    Files::Remove(h.assets / "resources/Round/Dot.png");
    EXPECT_EQ(BuiltInResources::Load<Sprite>("Round/Dot"), dot);
    BuiltInResources::ClearCache();
    EXPECT_EQ(BuiltInResources::Load<Sprite>("Round/Dot"), nullptr);
}

} // namespace
} // namespace ph::test
