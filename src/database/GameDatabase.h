#pragma once
// The game's database file Scene.db in the data directory: its names, the
// bootstrap every database owner runs before each use, the wallet operations on
// the Score table, and the key-value keys of the game.
//
// Every use is one short sequence on the frame thread, the bootstrap, a few
// statements, the close; DbUse (database/DbUse.h) makes one:
//     DbUse use(chapterDBPath, chapterDB); // GameDatabase::CreateDataBase
//     ... statements on *use ...
//     // closed (CloseSqlConnection) at the end of the scope

#include "database/DbAccess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ph {

class GameDatabase {
    // Field and operation names are fixed by the game's design; do not rename.
public:
    // The file name below the data directory and below the shipped assets directory.
    static constexpr std::string_view kFileName = "/Scene.db";
    static constexpr std::string_view kConnectionPrefix = "URI=file:";

    // Wallet table: one row, id 0.
    static constexpr const char* kScoreTable = "Score";
    static constexpr const char* kIdColumn = "id";
    static constexpr const char* kGoldColumn = "gold";
    static constexpr const char* kDiamondColumn = "diamond";
    static constexpr const char* kTipsColumn = "tips";
    static constexpr const char* kStateColumn = "state";
    static constexpr const char* kWalletRowId = "0";
    // Scene tables, named after their scene: rows only ever appended.
    static constexpr const char* kObjectColumn = "object";
    static constexpr const char* kMaterialColumn = "material";
    // state of a scene row: one slot coloured / the scene completed (a row whose
    // object and material are kFinishedName).
    static constexpr int kStateColoured = 1;
    static constexpr int kStateFinished = 2;
    static constexpr const char* kFinishedName = "finish";
    // Coins of the grant row: kGrantBase + kGrantPerTable * (tables in the file).
    static constexpr std::int32_t kGrantBase = 900;
    static constexpr std::int32_t kGrantPerTable = 300;

    // The guide's scene: the first one a new player is led into.
    static constexpr const char* kGuideScene = "Scene1";

    // Key-value store keys (the guide's progress, the timed reward's start as
    // StartTime text, and the gallery's scroll offsets).
    static constexpr std::string_view kGuideKey = "GuildeFinishOrNot";
    static constexpr std::string_view kStartTimeKey = "StartTime";
    static constexpr std::string_view kYMaxKey = "yMax";
    static constexpr std::string_view kYMinKey = "yMin";
    // A change that spans the database and the key-value store, written to
    // the store before its database part (home/TwoStoreChange.h).
    static constexpr std::string_view kPendingChangeKey = "PendingChange";

    // Data directory + fileName.
    static std::string DataFilePath(std::string_view fileName = kFileName);
    // "URI=file:" + path.
    static std::string ConnectionString(std::string_view path);

    // The bootstrap of every database owner, with the owner's own fields: sets
    // dbPath to the data directory + fileName, copies the shipped file there
    // when no file exists yet, then replaces db with a freshly opened access
    // object (the previous one, normally closed already, is dropped).
    // At a file's first use in the run its pages are checked: a file SQLite
    // reports as not a database or as corrupt is moved aside to
    // "<file>.corrupt" (".corrupt.1", … when taken; its journal files along),
    // both names are logged, and the shipped copy takes its place. A sound
    // file is then switched to SQLite's write-ahead log (journal_mode=WAL,
    // kept in the file; not in the browser build): a commit is one sync of
    // the log, Scene.db-wal and Scene.db-shm stand beside the file while it is
    // open; the game's last close leaves a short log in place (its commits
    // are synced) and copies a long one back (DbConnections::CloseIdle).
    static void CreateDataBase(std::string& dbPath, std::unique_ptr<DbAccess>& db,
                               std::string_view fileName = kFileName);
    // Writes the shipped assets' fileName to dbPath, read through the background
    // asset reader and waited for. Stale "-journal", "-wal" and "-shm" files
    // beside dbPath are removed first, so SQLite never replays them into the
    // fresh copy. A shipped database file in the rollback journal is written
    // with its header's journal mode set to the write-ahead log (bytes 18 and
    // 19; not in the browser build): its tables and pages are as shipped. The bytes land atomically
    // and never over an existing file (Files::CreateNew): a file that appeared meanwhile is kept. A
    // shipped file that cannot be read, or a write that fails, is logged and leaves dbPath missing:
    // the open then creates an empty database.
    static void CopyDataBase(const std::string& dbPath, std::string_view fileName = kFileName);

    // Forgets which files this run has checked, so the next use checks again (tests).
    static void ForgetCheckedFiles();

    // CREATE TABLE IF NOT EXISTS Score (id int, gold int, diamond int, tips int, state int)
    static void CreateScoreTable(DbAccess& db);
    // CREATE TABLE IF NOT EXISTS <sceneName> (id int, object text, material text, state int)
    static void CreateSceneTable(DbAccess& db, std::string_view sceneName);
    // The wallet row of the home screen's start: creates Score when missing and,
    // when it has no row, inserts (0, 300 * tables + 900, 0, 0, 0). Returns the
    // coins granted, 0 when a row was there already.
    static std::int32_t EnsureWalletRow(DbAccess& db);

    // What the home screen gives a scene before switching to it, for a scene
    // opened another way (directly from the command line, tests, benchmarks):
    // the wallet row (EnsureWalletRow) and the scene's table, in one use of the
    // file and one transaction.
    static void PrepareScene(std::string_view sceneName);
    // Appends a row to a scene table: (id, 'object', 'material', state), the
    // names quoted as SQL text.
    static void InsertSceneRow(DbAccess& db, std::string_view sceneName, std::int32_t id,
                               std::string_view object, std::string_view material, int state);

    // gold of the Score row with id 0. Raises DbError when there is no such row
    // or its gold is not a 32-bit integer (text, NULL, a fraction, a bigger number).
    static std::int32_t ReadGold(DbAccess& db);
    // ReadGold in a use of its own: the bootstrap, the read, the close (for
    // tools and checks that only look at the wallet).
    static std::int32_t WalletGold();
    // Sets gold of the Score row with id 0.
    static void WriteGold(DbAccess& db, std::int32_t value);
    // Counts the wallet writes of the process (WriteGold, AddGold): a label
    // showing the wallet reads it again only when this has changed. A write
    // rolled back afterwards counts too (a read then finds the same coins).
    static std::uint64_t WalletWrites();
    // ReadGold + amount, written back and returned. A sum beyond 32 bits raises
    // DbError and writes nothing.
    static std::int32_t AddGold(DbAccess& db, std::int32_t amount);

    // The number of changes spanning both stores whose database part was
    // committed: the file header's user version (PRAGMA user_version), 0 in a
    // new file. Written in the change's own transaction.
    static std::int64_t ReadChangeCount(DbAccess& db);
    static void WriteChangeCount(DbAccess& db, std::int64_t count);
};

} // namespace ph
