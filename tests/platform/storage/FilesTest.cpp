// Whole-file writes of the data directory: the bytes land as given (binary,
// replacing what was there) with no temporary file left beside them, and a
// write that cannot happen throws naming the file.

#include "platform/storage/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace ph {
namespace {

TEST(FilesTest, WriteAllBytesReplacesTheFileWhole) {
    test::TempDir dir;
    std::string path = dir / "save.bin";
    dir.Write("save.bin", "an older and longer content");
    const std::vector<std::uint8_t> bytes = {0x00, 0xff, '\n', 0x7f, 0x00};
    Files::WriteAllBytes(path, bytes);
    EXPECT_EQ(Files::ReadAllBytes(path), bytes);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";

    Files::WriteAllBytes(path, {});
    EXPECT_TRUE(Files::ReadAllBytes(path).empty());
}

TEST(FilesTest, WriteAllBytesIntoAMissingFolderThrowsNamingTheFile) {
    test::TempDir dir;
    std::string path = dir / "missing/save.bin";
    try {
        Files::WriteAllBytes(path, {1, 2, 3});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

} // namespace
} // namespace ph
