// The connections kept beneath DbAccess: what one use leaves behind never
// reaches the next, and a file replaced while its connection is kept is
// neither read nor written through that connection again.

#include "database/DbConnections.h"
#include "DbTestSupport.h"
#include "database/DbAccess.h"
#include "database/DbError.h"
#include "database/DbThread.h"
#include "database/DbUse.h"
#include "database/GameDatabase.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace ph {
namespace {

// The rows of a table read with the bare library (its own connection).
int RawCount(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

class DbConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = Paths::DataPath();
        Paths::SetDataPath(data);
        std::filesystem::create_directories(data);
        DbConnections::CloseIdle();
        GameDatabase::ForgetCheckedFiles();
    }
    void TearDown() override {
        DbConnections::CloseIdle();
        GameDatabase::ForgetCheckedFiles();
        Paths::SetDataPath(savedData);
    }

    test::TempDir root;
    std::string data = root / "data";
    std::string path = data + "/Scene.db";
    std::string savedData;
    dbtest::LogCapture log;
};

TEST_F(DbConnectionsTest, ACommittedRowIsInTheFileForEveryOtherConnectionAtOnce) {
    {
        DbUse use;
        GameDatabase::CreateSceneTable(*use, "Scene7");
        GameDatabase::InsertSceneRow(*use, "Scene7", 0, "Leg", "Brown", 1);
    }
    EXPECT_EQ(DbConnections::IdleCount(), 1); // kept for the next use
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(RawCount(path, "Scene7"), 1); // another process sees it too

    // The end of the run copies the log into the file and removes it.
    DbConnections::CloseIdle();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    EXPECT_EQ(RawCount(path, "Scene7"), 1);
}

TEST_F(DbConnectionsTest, ATransactionLeftOpenByAUseEndsWithItsClose) {
    {
        DbUse use;
        GameDatabase::CreateSceneTable(*use, "Scene7");
        use->ExecuteQuery("BEGIN IMMEDIATE");
        GameDatabase::InsertSceneRow(*use, "Scene7", 0, "Leg", "Brown", 1);
    }
    DbUse next; // the kept connection
    DbReader& rows = next->SelectCount("Scene7");
    ASSERT_TRUE(rows.Read());
    EXPECT_EQ(rows.GetInt32(0), 0);
    next->ExecuteQuery("BEGIN IMMEDIATE"); // no transaction is still open on it
    next->ExecuteQuery("COMMIT");
}

TEST_F(DbConnectionsTest, AFileReplacedWhileItsConnectionIsKeptIsNotUsedThroughIt) {
    {
        DbUse use;
        GameDatabase::CreateSceneTable(*use, "Scene7");
        GameDatabase::InsertSceneRow(*use, "Scene7", 0, "Leg", "Brown", 1);
    }
    ASSERT_EQ(DbConnections::IdleCount(), 1);
    // The file and its log go aside (as a damaged file does); a fresh one comes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::rename(path + suffix, path + ".aside" + suffix);
    }
    {
        DbUse use;
        EXPECT_EQ(DbConnections::IdleCount(), 0); // the old connection was let go
        DbReader& tables = use->GetTableCount();
        ASSERT_TRUE(tables.Read());
        EXPECT_EQ(tables.GetInt32(0), 0);
        GameDatabase::CreateSceneTable(*use, "Scene8");
        GameDatabase::InsertSceneRow(*use, "Scene8", 0, "Ear", "Pink", 1);
    }
    DbConnections::CloseIdle();
    // Neither file lost what was committed to it.
    EXPECT_EQ(RawCount(path + ".aside", "Scene7"), 1);
    EXPECT_EQ(RawCount(path, "Scene8"), 1);
    EXPECT_EQ(RawCount(path, "Scene7"), -1);
}

// The log's copy back into the file costs two syncs: a commit in a frame
// never makes it, the next commit on the database thread does.
TEST_F(DbConnectionsTest, TheLogIsCopiedBackOnlyByACommitOnTheDatabaseThread) {
    {
        DbUse use;
        GameDatabase::CreateSceneTable(*use, "Scene7");
    }
    auto fileSize = [&] { return std::filesystem::file_size(path); };
    std::uintmax_t before = fileSize();
    {
        DbUse use; // more than 1000 pages of the log in one commit
        use->ExecuteQuery("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 1200) INSERT INTO Scene7 SELECT i, hex(randomblob(2000)), "
                          "'x', 1 FROM n");
    }
    EXPECT_EQ(fileSize(), before);
    auto job = DbThread::Run([] {
        DbUse use;
        GameDatabase::InsertSceneRow(*use, "Scene7", 0, "Leg", "Brown", 1);
    });
    DbThread::WaitIdle();
    EXPECT_EQ(job->Error(), "");
    EXPECT_GT(fileSize(), before + 1000 * 4096);
    EXPECT_EQ(RawCount(path, "Scene7"), 1201);
}

} // namespace
} // namespace ph
