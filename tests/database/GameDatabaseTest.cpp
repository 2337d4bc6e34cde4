#include "database/GameDatabase.h"
#include "DbTestSupport.h"
#include "database/DbConnections.h"
#include "database/DbError.h"
#include "database/DbTransaction.h"
#include "database/DbUse.h"
#include "database/SqlQuote.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ph {
namespace {

using dbtest::LogCapture;
using test::TempDir;

// Builds a database file with the raw library, independent of DbAccess.
void MakeDatabase(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Each test gets its own data directory and shipped assets directory.
class GameDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = Paths::DataPath();
        savedAssets = Paths::AssetsPath();
        std::filesystem::create_directories(assets);
        Paths::SetDataPath(data);
        Paths::SetAssetsPath(assets);
    }
    void TearDown() override {
        if (chapterDB) {
            chapterDB->CloseSqlConnection();
        }
        Paths::SetDataPath(savedData);
        Paths::SetAssetsPath(savedAssets);
    }

    std::vector<std::string> TableNames() {
        std::vector<std::string> names;
        DbReader& reader = chapterDB->GetTablesName();
        while (reader.Read()) {
            names.push_back(reader.GetString(0));
        }
        return names;
    }
    int Count(const std::string& statement) {
        DbReader& reader = chapterDB->ExecuteQuery(statement);
        EXPECT_TRUE(reader.Read());
        return reader.GetInt32(0);
    }

    TempDir root;
    std::string data = root / "data";
    std::string assets = root / "assets";
    std::string savedData;
    std::string savedAssets;
    LogCapture log;
    std::string chapterDBPath;
    std::unique_ptr<DbAccess> chapterDB;
};

TEST_F(GameDatabaseTest, NamesTheFileAndConnectionInTheDataDirectory) {
    EXPECT_EQ(GameDatabase::DataFilePath(), data + "/Scene.db");
    EXPECT_EQ(GameDatabase::DataFilePath("/Test.db"), data + "/Test.db");
    EXPECT_EQ(GameDatabase::ConnectionString("/x/Scene.db"), "URI=file:/x/Scene.db");
}

TEST_F(GameDatabaseTest, FirstBootstrapCopiesTheShippedFileThenOpensIt) {
    MakeDatabase(assets + "/Scene.db", "CREATE TABLE Shipped (id int)");
    auto shipped = dbtest::ReadBytes(assets + "/Scene.db");

    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_EQ(chapterDBPath, data + "/Scene.db");
    ASSERT_TRUE(chapterDB && chapterDB->IsOpen());
    // As shipped, but for the header's journal mode: the write-ahead log.
    ASSERT_GT(shipped.size(), 19u);
    ASSERT_EQ(shipped[18], 1);
    ASSERT_EQ(shipped[19], 1);
    shipped[18] = shipped[19] = 2;
    EXPECT_EQ(dbtest::ReadBytes(chapterDBPath), shipped);
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Shipped"});
    EXPECT_FALSE(std::filesystem::exists(chapterDBPath + ".tmp"));
    EXPECT_TRUE(log.Errors().empty());
    chapterDB->CloseSqlConnection();

    // An existing file is never copied over.
    MakeDatabase(assets + "/Scene.db", "CREATE TABLE Later (id int)");
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Shipped"});
}

TEST_F(GameDatabaseTest, ZeroByteOrMissingShippedFileLeavesAnEmptyDatabase) {
    for (bool shippedExists : {true, false}) {
        SCOPED_TRACE(shippedExists ? "zero-byte shipped file" : "no shipped file");
        std::filesystem::remove(data + "/Scene.db");
        std::filesystem::remove(assets + "/Scene.db");
        if (shippedExists) {
            root.Write("assets/Scene.db", "");
        }
        log.lines.clear();
        GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
        ASSERT_TRUE(chapterDB->IsOpen());
        EXPECT_EQ(log.Errors().size(), shippedExists ? 0u : 1u);
        EXPECT_EQ(Count("select count(*) from sqlite_master where type = 'table'"), 0);
        EXPECT_EQ(GameDatabase::EnsureWalletRow(*chapterDB), 1200);
        chapterDB->CloseSqlConnection();
    }
}

TEST_F(GameDatabaseTest, StaleJournalBesideAMissingDatabaseIsRemovedBeforeTheCopy) {
    // A write of an earlier Scene.db that never finished left its hot journal;
    // the file itself is gone. Replayed into the fresh copy, the journal would
    // bring the old Scene7 table back.
    std::string old = root / "old.db";
    MakeDatabase(old, "CREATE TABLE Scene7 (id int, object text, material text, state int);"
                      "INSERT INTO Scene7 VALUES (0, 'Leg', 'Brown', 1)");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA cache_size = 1; BEGIN;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 200) INSERT INTO Scene7 SELECT i, hex(randomblob(500)), "
                           "'x', 1 FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(std::filesystem::file_size(old + "-journal"), 0u);
    std::filesystem::copy_file(old + "-journal", data + "/Scene.db-journal");
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    root.Write("data/Scene.db-wal", "stale");
    root.Write("data/Scene.db-shm", "stale");
    std::filesystem::copy_file(PH_SOURCE_ASSETS "/Scene.db", assets + "/Scene.db");

    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_TRUE(TableNames().empty());
    // The log and its index of the fresh copy go with its last connection.
    chapterDB->CloseSqlConnection();
    DbConnections::CloseIdle();
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(std::filesystem::exists(chapterDBPath + suffix)) << suffix;
    }
}

TEST_F(GameDatabaseTest, WalletRowIsGrantedOncePerEmptyScoreTable) {
    // Empty shipped database: Score is the only table, so 300 * 1 + 900.
    std::filesystem::copy_file(PH_SOURCE_ASSETS "/Scene.db", assets + "/Scene.db");
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_EQ(GameDatabase::EnsureWalletRow(*chapterDB), 1200);
    EXPECT_EQ(chapterDB->LastStatement(), "INSERT INTO Score VALUES (0, 1200, 0, 0, 0)");
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Score"});
    chapterDB->CloseSqlConnection();

    // A second start leaves the row alone.
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    GameDatabase::WriteGold(*chapterDB, 50);
    EXPECT_EQ(GameDatabase::EnsureWalletRow(*chapterDB), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Score"), 1);
    EXPECT_EQ(GameDatabase::ReadGold(*chapterDB), 50);

    // Score emptied beside three scene tables: 300 * 4 + 900.
    for (const char* scene : {"Scene1", "Scene2", "Scene12"}) {
        GameDatabase::CreateSceneTable(*chapterDB, scene);
    }
    chapterDB->DeleteContents("Score");
    EXPECT_EQ(GameDatabase::EnsureWalletRow(*chapterDB), 2100);
    EXPECT_EQ(GameDatabase::ReadGold(*chapterDB), 2100);
}

TEST_F(GameDatabaseTest, WalletReadsWritesAndAddsWithTheExactStatements) {
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    GameDatabase::CreateScoreTable(*chapterDB);
    EXPECT_EQ(chapterDB->LastStatement(),
              "CREATE TABLE IF NOT EXISTS Score (id int, gold int, diamond int, tips int, state "
              "int)");
    EXPECT_THROW(GameDatabase::ReadGold(*chapterDB), DbError); // no row yet
    chapterDB->InsertInto("Score", {"0", "900", "0", "0", "0"});

    // The quoted '0' finds the integer id 0.
    EXPECT_EQ(GameDatabase::ReadGold(*chapterDB), 900);
    EXPECT_EQ(chapterDB->LastStatement(), "SELECT gold, diamond, tips FROM Score WHERE id='0' ");
    GameDatabase::WriteGold(*chapterDB, 900);
    EXPECT_EQ(chapterDB->LastStatement(), "UPDATE Score SET gold = 900 WHERE id = 0 ");
    EXPECT_EQ(GameDatabase::AddGold(*chapterDB, 300), 1200);
    EXPECT_EQ(GameDatabase::AddGold(*chapterDB, -1500), -300);
    EXPECT_EQ(GameDatabase::ReadGold(*chapterDB), -300);
}

// gold holding anything but a 32-bit integer is an error naming the table and
// column, not a coerced balance; a credit that would pass 32 bits changes nothing.
TEST_F(GameDatabaseTest, WalletValuesAreReadStrictlyAndNeverWrap) {
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    GameDatabase::CreateScoreTable(*chapterDB);
    chapterDB->InsertInto("Score", {"0", "900", "0", "0", "0"});
    for (const char* stored : {"'lots'", "NULL", "2.5", "3000000000"}) {
        SCOPED_TRACE(stored);
        chapterDB->ExecuteQuery(std::string("UPDATE Score SET gold = ") + stored);
        try {
            GameDatabase::AddGold(*chapterDB, 300);
            ADD_FAILURE() << "no error raised";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqliteMessage().rfind("column gold of table Score holds ", 0), 0u)
                << e.SqliteMessage();
        }
        DbReader& raw = chapterDB->ExecuteQuery("SELECT quote(gold) FROM Score");
        ASSERT_TRUE(raw.Read());
        EXPECT_EQ(raw.GetString(0), stored); // untouched
    }
    GameDatabase::WriteGold(*chapterDB, INT32_MAX - 100);
    EXPECT_THROW(GameDatabase::AddGold(*chapterDB, 300), DbError);
    EXPECT_EQ(GameDatabase::ReadGold(*chapterDB), INT32_MAX - 100);
    EXPECT_EQ(GameDatabase::AddGold(*chapterDB, 100), INT32_MAX);
}

// A Scene.db that SQLite cannot use is kept aside under a new name and the
// game starts again from the shipped copy; a sound file is never touched.
TEST_F(GameDatabaseTest, AnUnusableDatabaseIsKeptAsideAndReplacedByTheShippedCopy) {
    MakeDatabase(assets + "/Scene.db", "CREATE TABLE Shipped (id int)");
    std::string path = data + "/Scene.db";
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* reported;
    };
    const Case cases[] = {
        {"not a database", [&] { root.Write("data/Scene.db", std::string(8192, 'x')); },
         "file is not a database"},
        {"a damaged page",
         [&] {
             MakeDatabase(path, "CREATE TABLE Scene3 (id int, object text); INSERT INTO Scene3 "
                                "VALUES (0, 'Leg')");
             // Page 2 (the table's root page) overwritten with junk.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);
             std::string junk(4096, '\x7f');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         "Page 2: btreeInitPage() returns error code 11"},
    };
    // Also where the file system has no hard links (the browser's): the move
    // aside and the first copy fall back to renames that replace nothing.
    for (Files::MoveWay way : {Files::MoveWay::HardLink, Files::MoveWay::CheckThenRename})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way == Files::MoveWay::HardLink ? "hard links" : "renames");
            Files::SetFirstMoveWay(way);
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            root.Write("data/Scene.db.corrupt", "an earlier one, kept");
            c.damage();
            auto damaged = dbtest::ReadBytes(path);
            log.lines.clear();
            GameDatabase::ForgetCheckedFiles();

            GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
            EXPECT_EQ(TableNames(), std::vector<std::string>{"Shipped"});
            EXPECT_EQ(dbtest::ReadBytes(path + ".corrupt.1"), damaged);
            EXPECT_EQ(
                dbtest::ReadBytes(path + ".corrupt"),
                std::vector<std::uint8_t>({'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r',
                                           ' ', 'o', 'n', 'e', ',', ' ', 'k', 'e', 'p', 't'}));
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_NE(log.Errors()[0].find(c.reported), std::string::npos) << log.Errors()[0];
            EXPECT_NE(log.Errors()[0].find("the database " + path + " is unusable"),
                      std::string::npos);
            EXPECT_NE(log.Errors()[0].find("kept as " + path + ".corrupt.1"), std::string::npos);
            chapterDB->CloseSqlConnection();
        }
    Files::SetFirstMoveWay(Files::MoveWay::HardLink);

    // A sound file is used as it is.
    GameDatabase::ForgetCheckedFiles();
    log.lines.clear();
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt.2"));
}

// The files beside an unusable database go aside with it, to a name that is
// free for all of them: nothing kept aside earlier is replaced.
TEST_F(GameDatabaseTest, TheFilesBesideAnUnusableDatabaseGoAsideWithIt) {
    MakeDatabase(assets + "/Scene.db", "CREATE TABLE Shipped (id int)");
    std::string path = data + "/Scene.db";
    root.Write("data/Scene.db", std::string(8192, 'x'));
    root.Write("data/Scene.db-shm", "beside");
    root.Write("data/Scene.db.corrupt-shm", "kept earlier");
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Shipped"});
    EXPECT_EQ(dbtest::ReadBytes(path + ".corrupt.1"), std::vector<std::uint8_t>(8192, 'x'));
    EXPECT_EQ(dbtest::ReadBytes(path + ".corrupt.1-shm"),
              std::vector<std::uint8_t>({'b', 'e', 's', 'i', 'd', 'e'}));
    EXPECT_EQ(dbtest::ReadBytes(path + ".corrupt-shm").size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
}

// Two owners may race to the first copy: the one that comes second never
// replaces the file the first one may already have open.
TEST_F(GameDatabaseTest, TheFirstCopyNeverReplacesAnExistingFile) {
    MakeDatabase(assets + "/Scene.db", "CREATE TABLE Shipped (id int)");
    std::string path = data + "/Scene.db";
    MakeDatabase(path, "CREATE TABLE Scene2 (id int)"); // appeared after the existence test
    GameDatabase::CopyDataBase(path);
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    EXPECT_EQ(TableNames(), std::vector<std::string>{"Scene2"});
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
            << entry.path(); // no temporary file is left behind
    }
}

TEST_F(GameDatabaseTest, QuotedNamesSurviveTheRoundTrip) {
    EXPECT_EQ(SqlQuote("finish"), "'finish'");
    EXPECT_EQ(SqlQuote(""), "''");
    EXPECT_EQ(SqlQuote("O'Brien's tail"), "'O''Brien''s tail'");

    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    GameDatabase::CreateSceneTable(*chapterDB, "Scene4");
    chapterDB->InsertInto("Scene4", {"0", SqlQuote("O'Brien's tail"), SqlQuote("Coat'"), "1"});
    EXPECT_EQ(chapterDB->LastStatement(),
              "INSERT INTO Scene4 VALUES (0, 'O''Brien''s tail', 'Coat''', 1)");
    DbReader& reader =
        chapterDB->SelectWhere("Scene4", {"id", "material"}, {"object"}, {"="}, {"O'Brien's tail"});
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetInt32("id"), 0);
    EXPECT_EQ(reader.GetString("material"), "Coat'");
    EXPECT_FALSE(reader.Read());
}

// The console works on its own Test.db, seeded from the one shipped with the game.
// [SECTION] Scoped uses and transactions

TEST_F(GameDatabaseTest, AScopedUseClosesItsConnectionAlsoWhenAStatementThrows) {
    { DbUse first; } // the empty file, created without a shipped copy (logged)
    log.lines.clear();
    EXPECT_THROW(
        {
            DbUse use(chapterDBPath, chapterDB);
            GameDatabase::CreateScoreTable(*use);
            use->ReadFullTable("Nope");
        },
        DbError);
    ASSERT_TRUE(chapterDB);
    EXPECT_FALSE(chapterDB->IsOpen());
    EXPECT_EQ(chapterDBPath, data + "/Scene.db");
    std::vector<std::string> lines = log.Texts();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Connected to db,连接数据库成功！");
    EXPECT_EQ(lines.back(), "Disconnected from db.关闭数据库！");

    // A use without an owner's fields works on the same file.
    {
        DbUse use;
        GameDatabase::EnsureWalletRow(*use);
    }
    EXPECT_EQ(GameDatabase::WalletGold(), GameDatabase::kGrantBase + GameDatabase::kGrantPerTable);
}

TEST_F(GameDatabaseTest, ATransactionKeepsItsRowsOnlyWhenCommitted) {
    struct Case {
        const char* what;
        std::function<void(DbTransaction&, DbAccess&)> end;
        int rowsKept;
    };
    const Case cases[] = {
        {"committed", [](DbTransaction& t, DbAccess&) { t.Commit(); }, 2},
        {"a statement throws", [](DbTransaction&, DbAccess& db) { db.InsertInto("Nope", {"1"}); },
         0},
        {"left without a commit", [](DbTransaction&, DbAccess&) {}, 0},
    };
    { DbUse first; } // the empty file, created without a shipped copy (logged)
    log.lines.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DbUse use(chapterDBPath, chapterDB);
            GameDatabase::CreateSceneTable(*use, "Scene3");
            use->DeleteContents("Scene3");
            DbTransaction transaction(*use, "the test rows");
            GameDatabase::InsertSceneRow(*use, "Scene3", 0, "Cow", "White", 1);
            GameDatabase::InsertSceneRow(*use, "Scene3", 1, "Cow", "Black", 1);
            c.end(transaction, *use);
        } catch (const DbError&) {
        }
        DbUse use(chapterDBPath, chapterDB);
        DbReader& count = use->SelectCount("Scene3");
        ASSERT_TRUE(count.Read());
        EXPECT_EQ(count.GetInt32(0), c.rowsKept);
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(GameDatabaseTest, AFailedRollbackIsLoggedNamingTheTransaction) {
    { DbUse first; } // the empty file, created without a shipped copy (logged)
    log.lines.clear();
    {
        DbUse use(chapterDBPath, chapterDB);
        DbTransaction transaction(*use, "the test rows");
        use->ExecuteQuery("COMMIT"); // ended behind its back: the rollback finds none
    }
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "rollback of the test rows failed: cannot rollback - no transaction is active "
              "(database " +
                  data + "/Scene.db, statement: ROLLBACK)");
}

} // namespace
} // namespace ph
