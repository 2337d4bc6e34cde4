// The key-value store: typed values that survive a reload, deletion, the data
// directory switching under it, and files left behind by a crash or corrupted.

#include "platform/storage/KeyValueStore.h"
#include "platform/storage/DataWrites.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ph::test {
namespace {

using KV = KeyValueStore;

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Makes the store read its file again, as a new process would.
    void Reload() {
        Paths::SetDataPath(other.path());
        ASSERT_FALSE(KV::HasKey("anything"));
        Paths::SetDataPath(h.data.path());
    }
    std::string prefs() const { return h.data / "prefs.json"; }

    Harness h;
    TempDir other;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReloadWithTheirTypes) {
    KV::SetInt("GuildeFinishOrNot", 2);
    KV::SetInt("min", std::numeric_limits<std::int32_t>::min());
    KV::SetFloat("yMax", 0.1f);
    KV::SetFloat("yMin", -1234.5f);
    KV::SetFloat("inf", std::numeric_limits<float>::infinity());
    KV::SetString("StartTime", "-8592549220854775808");
    KV::SetString("odd", "quote \" backslash \\ newline \n é");
    EXPECT_EQ(KV::FilePath(), prefs());
    ASSERT_TRUE(Files::Exists(prefs()));

    Reload();
    EXPECT_TRUE(KV::HasKey("GuildeFinishOrNot"));
    EXPECT_FALSE(KV::HasKey("guildefinishornot"));
    EXPECT_EQ(KV::GetInt("GuildeFinishOrNot"), 2);
    EXPECT_EQ(KV::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(KV::GetFloat("yMax"), 0.1f);
    EXPECT_EQ(KV::GetFloat("yMin"), -1234.5f);
    EXPECT_TRUE(std::isinf(KV::GetFloat("inf")));
    EXPECT_EQ(KV::GetString("StartTime"), "-8592549220854775808");
    EXPECT_EQ(KV::GetString("odd"), "quote \" backslash \\ newline \n é");

    // A value read with another type's getter gives that getter's default.
    EXPECT_EQ(KV::GetFloat("GuildeFinishOrNot", -1), -1);
    EXPECT_EQ(KV::GetInt("yMax", 7), 7);
    EXPECT_EQ(KV::GetString("GuildeFinishOrNot", "none"), "none");
    EXPECT_EQ(KV::GetInt("missing"), 0);
    EXPECT_EQ(KV::GetFloat("missing"), 0);
    EXPECT_EQ(KV::GetString("missing"), "");

    // Setting with another type replaces the value and its type.
    KV::SetString("GuildeFinishOrNot", "three");
    Reload();
    EXPECT_EQ(KV::GetInt("GuildeFinishOrNot", -1), -1);
    EXPECT_EQ(KV::GetString("GuildeFinishOrNot"), "three");
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
    KV::SetInt("a", 1);
    KV::SetFloat("b", 2);
    KV::SetString("c", "3");
    KV::DeleteKey("a");
    KV::DeleteKey("never-there");
    Reload();
    EXPECT_FALSE(KV::HasKey("a"));
    EXPECT_TRUE(KV::HasKey("b"));

    KV::DeleteAll();
    Reload();
    EXPECT_FALSE(KV::HasKey("b"));
    EXPECT_FALSE(KV::HasKey("c"));
    EXPECT_EQ(Files::ReadAllText(prefs()), "{}\n");
}

TEST_F(KeyValueStoreTest, FollowsTheDataDirectory) {
    KV::SetInt("where", 1);
    Paths::SetDataPath(other.path());
    EXPECT_FALSE(KV::HasKey("where"));
    KV::SetInt("where", 2);
    Paths::SetDataPath(h.data.path());
    EXPECT_EQ(KV::GetInt("where"), 1);
    Paths::SetDataPath(other.path());
    EXPECT_EQ(KV::GetInt("where"), 2);
    EXPECT_TRUE(h.errors().empty());
}

// The browser build copies the data directory to lasting storage when told:
// each change is told once, after it reached the file; reads are not told.
TEST_F(KeyValueStoreTest, TellsTheDataWritesListenerAfterEachChangeReachedTheFile) {
    std::vector<std::string> fileWhenTold;
    DataWrites::SetListener([&] { fileWhenTold.push_back(Files::ReadAllText(prefs())); });
    struct Change {
        const char* what;
        std::function<void()> run;
        const char* inFile; // text the file holds when the listener hears of it
    };
    const std::vector<Change> changes = {
        {"SetInt", [] { KV::SetInt("GuildeFinishOrNot", 4); }, "\"int\": 4"},
        {"SetFloat", [] { KV::SetFloat("yMax", 2.5f); }, "2.5"},
        {"SetString", [] { KV::SetString("StartTime", "x7"); }, "x7"},
        {"DeleteKey", [] { KV::DeleteKey("yMax"); }, "StartTime"},
        {"DeleteAll", [] { KV::DeleteAll(); }, "{}"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        fileWhenTold.clear();
        c.run();
        KV::GetInt("GuildeFinishOrNot");
        KV::HasKey("yMax");
        ASSERT_EQ(fileWhenTold.size(), 1u);
        EXPECT_NE(fileWhenTold[0].find(c.inFile), std::string::npos) << fileWhenTold[0];
    }
    EXPECT_EQ(fileWhenTold[0].find("yMax"), std::string::npos);
    DataWrites::SetListener({});
}

// Each write is two syncs: a change to what the file already holds writes
// nothing, unless an earlier write failed and the file still lacks it.
TEST_F(KeyValueStoreTest, AChangeToWhatTheFileHoldsWritesNothing) {
    KV::SetInt("GuildeFinishOrNot", 3);
    KV::SetFloat("yMax", 2.5f);
    KV::SetString("StartTime", "-85");
    int writes = 0;
    DataWrites::SetListener([&] { ++writes; });
    struct Case {
        const char* what;
        std::function<void()> run;
        int writes;
    };
    const std::vector<Case> cases = {
        {"the same integer", [] { KV::SetInt("GuildeFinishOrNot", 3); }, 0},
        {"the same float", [] { KV::SetFloat("yMax", 2.5f); }, 0},
        {"the same text", [] { KV::SetString("StartTime", "-85"); }, 0},
        {"a commit of the same text",
         [] {
             KV::Commit({{"StartTime", "-85"}});
         },
         0},
        {"removing a missing key",
         [] {
             KV::Commit({{"nothing", std::nullopt}});
         },
         0},
        {"the same number as another type", [] { KV::SetFloat("GuildeFinishOrNot", 3); }, 1},
        {"another float", [] { KV::SetFloat("yMax", 2.75f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writes = 0;
        c.run();
        EXPECT_EQ(writes, c.writes);
    }
    // A value the file lacks since a failed write is written again when set again.
    std::filesystem::remove_all(h.data.path());
    KV::SetInt("a", 2);
    std::filesystem::create_directories(h.data.path());
    writes = 0;
    KV::SetInt("a", 2);
    EXPECT_EQ(writes, 1);
    DataWrites::SetListener({});
    Reload();
    EXPECT_EQ(KV::GetInt("a"), 2);
    EXPECT_EQ(KV::GetFloat("yMax"), 2.75f);
}

// A crash while writing leaves the temporary file, torn or complete, beside the
// last complete prefs.json; only the latter counts.
TEST_F(KeyValueStoreTest, ALeftoverTemporaryFileIsIgnored) {
    for (const char* leftover : {R"({"GuildeFinishOrNot": {"in)",           // torn mid-write
                                 R"({"GuildeFinishOrNot": {"int": 3}})"}) { // written, not renamed
        SCOPED_TRACE(leftover);
        KV::DeleteAll();
        KV::SetInt("GuildeFinishOrNot", 1);
        h.data.Write("prefs.json.tmp", leftover);
        Reload();
        EXPECT_EQ(KV::GetInt("GuildeFinishOrNot"), 1);
        EXPECT_TRUE(h.errors().empty());

        // The next change writes through the leftover.
        KV::SetInt("GuildeFinishOrNot", 2);
        EXPECT_FALSE(Files::Exists(prefs() + ".tmp"));
        Reload();
        EXPECT_EQ(KV::GetInt("GuildeFinishOrNot"), 2);
    }
}

TEST_F(KeyValueStoreTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const char* corrupt[] = {
        "{\"GuildeFinishOrNot\": {\"int\": 1}", // cut short
        "\x01\x02garbage",                      // not JSON
        "[1, 2]",                               // not an object
        R"({"a": 1})",                          // value without its type
        R"({"a": {"int": 4294967296}})",        // out of the 32-bit range
        R"({"a": {"colour": "red"}})",          // unknown type
    };
    std::string kept = prefs() + ".corrupt";
    for (std::size_t i = 0; i < std::size(corrupt); ++i) {
        SCOPED_TRACE(corrupt[i]);
        h.ClearLogs();
        h.data.Write("prefs.json", corrupt[i]);
        Reload();
        EXPECT_FALSE(KV::HasKey("a"));
        EXPECT_FALSE(KV::HasKey("GuildeFinishOrNot"));
        ASSERT_EQ(h.errors().size(), 1u);
        EXPECT_NE(h.errors()[0].find(prefs()), std::string::npos) << h.errors()[0];
        // Each bad file gets a name of its own; none overwrites an earlier one.
        std::string aside = i == 0 ? kept : kept + "." + std::to_string(i);
        EXPECT_NE(h.errors()[0].find(aside), std::string::npos) << h.errors()[0];
        EXPECT_EQ(Files::ReadAllText(aside), corrupt[i]);
        EXPECT_FALSE(Files::Exists(prefs()));

        KV::SetInt("fresh", 1);
        Reload();
        EXPECT_EQ(KV::GetInt("fresh"), 1);
        KV::DeleteAll();
        Files::Remove(prefs());
    }
}

// Game steps write the store: a write that cannot reach the disk is logged,
// never thrown, and the value is kept in memory for the run.
TEST_F(KeyValueStoreTest, AFailedWriteIsLoggedAndKeepsTheValueInMemory) {
    KV::SetInt("a", 1);
    std::filesystem::remove_all(h.data.path());
    EXPECT_NO_THROW(KV::SetInt("a", 2));
    EXPECT_NO_THROW(KV::DeleteKey("a"));
    EXPECT_NO_THROW(KV::SetInt("a", 2));
    EXPECT_NO_THROW(KV::DeleteAll());
    EXPECT_NO_THROW(KV::SetInt("a", 2));
    EXPECT_EQ(KV::GetInt("a"), 2);
    ASSERT_EQ(h.errors().size(), 5u); // one a change
    EXPECT_NE(h.errors()[0].find("cannot save the preferences (cannot write " + prefs() + ".tmp"),
              std::string::npos)
        << h.errors()[0];
    std::filesystem::create_directories(h.data.path());
    KV::SetInt("b", 3);
    Reload();
    EXPECT_EQ(KV::GetInt("a"), 2);
    EXPECT_EQ(KV::GetInt("b"), 3);
}

TEST_F(KeyValueStoreTest, ACommitWritesAllItsChangesOnceOrNone) {
    KV::SetString("keep", "k");
    KV::SetString("gone", "g");
    ASSERT_TRUE(KV::Commit({{"new", "n"}, {"gone", std::nullopt}}));
    Reload();
    EXPECT_EQ(KV::GetString("new"), "n");
    EXPECT_FALSE(KV::HasKey("gone"));
    EXPECT_EQ(KV::GetString("keep"), "k");

    std::filesystem::create_directory(prefs() + ".tmp"); // the write cannot land
    EXPECT_FALSE(KV::Commit({{"keep", "changed"}, {"new", std::nullopt}}));
    EXPECT_FALSE(KV::Commit({}, true));
    EXPECT_EQ(KV::GetString("keep"), "k") << "nothing changed, in memory either";
    EXPECT_EQ(KV::GetString("new"), "n");
    ASSERT_EQ(h.errors().size(), 2u);
    EXPECT_NE(h.errors()[0].find("; nothing changed"), std::string::npos) << h.errors()[0];
    std::filesystem::remove(prefs() + ".tmp");

    ASSERT_TRUE(KV::Commit({{"only", "o"}}, true));
    Reload();
    EXPECT_EQ(KV::GetString("only"), "o");
    EXPECT_FALSE(KV::HasKey("keep"));
}

} // namespace
} // namespace ph::test
