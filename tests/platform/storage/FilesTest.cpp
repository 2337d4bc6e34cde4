// Whole-file writes of the data directory: the bytes land as given (binary,
// replacing what was there) with no temporary file left beside them, and a
// write that cannot happen throws naming the file. Moves and first copies
// never replace a file, by whichever way the file system allows.

#include "platform/storage/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ph {
namespace {

// The new content is shorter than the old one, so a write that did not cut the file would leave a
// tail of old bytes behind.
TEST(FilesTest, WriteAllBytesReplacesTheFileWhole) {
    test::TempDir dir;
    std::string path = dir / "save.bin";
    dir.Write("save.bin", "an older and longer content");
    // Zero bytes and a newline are included because a write that stops at a zero or translates
    // line ends would change them.
    const std::vector<std::uint8_t> bytes = {0x00, 0xff, '\n', 0x7f, 0x00};
    Files::WriteAllBytes(path, bytes);
    EXPECT_EQ(Files::ReadAllBytes(path), bytes);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";

    // An empty list is a valid content and leaves an empty file, not the previous bytes.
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
    // The failed write must not have created the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// The move tests run once for each entry, so a new MoveWay is covered only after it is added here
// and to NameOf.
constexpr Files::MoveWay kEveryWay[] = {Files::MoveWay::HardLink, Files::MoveWay::RenameNoReplace,
                                        Files::MoveWay::CheckThenRename};

// Gives the text that SCOPED_TRACE prints, so a failure inside a loop tells which way was in use.
// The last return is reached only by a value outside the enumeration.
const char* NameOf(Files::MoveWay way) {
    switch (way) {
    case Files::MoveWay::HardLink:
        return "hard link";
    case Files::MoveWay::RenameNoReplace:
        return "rename without replacing";
    case Files::MoveWay::CheckThenRename:
        return "check, then rename";
    }
    return "?";
}

// Sorted, because a directory is listed in no particular order and the tests compare whole lists.
// Folders and links are listed as well as files.
std::vector<std::string> Entries(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each way, as a file system without hard links (the browser's) falls back to it.
class FilesMoveTest : public ::testing::Test {
protected:
    // The first way is a setting of Files itself and outlives a test, so it is put back here,
    // which also happens when a test stops at a failed assertion.
    void TearDown() override { Files::SetFirstMoveWay(Files::MoveWay::HardLink); }
};

TEST_F(FilesMoveTest, AMoveNeverReplacesAFileOrALink) {
    for (Files::MoveWay way : kEveryWay) {
        SCOPED_TRACE(NameOf(way));
        Files::SetFirstMoveWay(way);
        test::TempDir dir;
        dir.Write("from", "moved");
        EXPECT_TRUE(Files::MoveNoReplace(dir / "from", dir / "to"));
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"to"});
        EXPECT_EQ(Files::ReadAllText(dir / "to"), "moved");

        dir.Write("from", "second");
        // The link's target does not exist, so a check that follows links would take the name for
        // free; the move must refuse it all the same.
        std::filesystem::create_symlink(dir / "nowhere", dir / "link");
        // A taken target is an expected outcome and returns false, while a missing source, tried
        // below, throws.
        EXPECT_FALSE(Files::MoveNoReplace(dir / "from", dir / "to"));
        EXPECT_FALSE(Files::MoveNoReplace(dir / "from", dir / "link"));
        EXPECT_EQ(Files::ReadAllText(dir / "to"), "moved");
        // A refused move leaves its source in place, so the caller still has the content.
        EXPECT_EQ(Files::ReadAllText(dir / "from"), "second");
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

        try {
            Files::MoveNoReplace(dir / "missing", dir / "other");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(dir / "missing"), std::string::npos) << e.what();
        }
    }
}

TEST_F(FilesMoveTest, CreateNewWritesOnceAndLeavesNoTemporaryFile) {
    for (Files::MoveWay way : kEveryWay) {
        SCOPED_TRACE(NameOf(way));
        Files::SetFirstMoveWay(way);
        test::TempDir dir;
        EXPECT_TRUE(Files::CreateNew(dir / "Scene.db", {'f', 'i', 'r', 's', 't'}));
        // The refused call must leave the first content alone and also clear away its own
        // temporary file, which the listing below would show.
        EXPECT_FALSE(Files::CreateNew(dir / "Scene.db", {'s', 'e', 'c', 'o', 'n', 'd'}));
        EXPECT_EQ(Files::ReadAllText(dir / "Scene.db"), "first");
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"Scene.db"});
    }
}

// What a CreateNew killed midway leaves, and nothing else, is removed.
TEST(FilesTest, LeftoverTemporariesOfCreateNewAreRemoved) {
    test::TempDir dir;
    // Only "Scene.db.new-" followed by exactly six characters counts as a leftover: "short" has
    // five and "toolong" seven, and the other names belong to another file or another purpose.
    for (const char* name :
         {"Scene.db", "Scene.db.new-a1B2c3", "Scene.db.new-Zz9yY8", "Scene.db.new-short",
          "Scene.db.new-toolong", "Other.db.new-a1B2c3", "Scene.db.corrupt"}) {
        dir.Write(name, "x");
    }
    // "folder" and "linked" have six letters and so fit the pattern; they must stay because one is
    // a directory and the other a symbolic link.
    std::filesystem::create_directory(dir / "Scene.db.new-folder");
    std::filesystem::create_symlink(dir / "Scene.db", dir / "Scene.db.new-linked");

    std::vector<std::string> removed = Files::RemoveLeftoverTemporaries(dir / "Scene.db");
    // Sorted to make the order certain; capital letters come before small ones, so Zz9yY8 stands
    // before a1B2c3.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed,
              (std::vector<std::string>{dir / "Scene.db.new-Zz9yY8", dir / "Scene.db.new-a1B2c3"}));
    EXPECT_EQ(Entries(dir),
              (std::vector<std::string>{"Other.db.new-a1B2c3", "Scene.db", "Scene.db.corrupt",
                                        "Scene.db.new-folder", "Scene.db.new-linked",
                                        "Scene.db.new-short", "Scene.db.new-toolong"}));
}

} // namespace
} // namespace ph
