#include "database/GameDatabase.h"

#include "database/DbError.h"
#include "database/DbTransaction.h"
#include "database/DbUse.h"
#include "database/SqlQuote.h"

#include "platform/base/Log.h"
#include "platform/storage/AssetReader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace ph {

// [SECTION] Names

std::string GameDatabase::DataFilePath(std::string_view fileName) {
    return Paths::DataPath() + std::string(fileName);
}

std::string GameDatabase::ConnectionString(std::string_view path) {
    return std::string(kConnectionPrefix) + std::string(path);
}

// [SECTION] The bootstrap: checking, keeping aside, copying

namespace {

// Files found sound by this run: the check reads the whole file, so it runs at
// a file's first use only.
std::set<std::string>& CheckedFiles() {
    static std::set<std::string> checked;
    return checked;
}
std::mutex& CheckedFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

// "" when SQLite finds the file sound; else SQLite's report that it is not a
// database or is corrupt. Any other error (busy, I/O) is raised: the file may
// be fine.
std::string IntegrityProblem(DbAccess& db) {
    try {
        DbReader& reader = db.ExecuteQuery("PRAGMA quick_check");
        std::string first = reader.Read() ? reader.GetString(0) : "no result";
        return first == "ok" ? std::string() : first;
    } catch (const DbError& e) {
        int primary = e.Code() & 0xff;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
            return e.SqliteMessage();
        }
        throw;
    }
}

// Moves `path` (and its journal files) to an unused name beside it; never
// deletes and never overwrites. Returns the new name.
std::string KeepAside(const std::string& path) {
    // The next name free for the file and its journals; one taken between the
    // look and the move is passed by.
    auto taken = [](const std::string& name) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            if (std::filesystem::exists(std::filesystem::symlink_status(name + suffix))) {
                return true;
            }
        }
        return false;
    };
    std::string target = path + ".corrupt";
    for (int n = 1; taken(target) || !Files::MoveNoReplace(path, target); ++n) {
        target = path + ".corrupt." + std::to_string(n);
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string side = path + suffix;
        if (!Files::Exists(side)) {
            continue;
        }
        try {
            if (!Files::MoveNoReplace(side, target + suffix)) {
                Log::Warning("cannot move " + side + " beside " + target + ": " + target + suffix +
                             " exists");
            }
        } catch (const std::exception& e) {
            Log::Warning(std::string("cannot move ") + side + " beside " + target + ": " +
                         e.what());
        }
    }
    return target;
}

// A sound file goes over to the write-ahead log: a commit is then one sync
// of the log (DbConnections keeps its connections). Once per file; the mode
// stays in the file. The browser build keeps the rollback journal.
void UseWriteAheadLog(DbAccess& db, const std::string& dbPath) {
#ifdef __EMSCRIPTEN__
    (void)db;
    (void)dbPath;
#else
    if (!db.IsOpen()) {
        return;
    }
    try {
        DbReader& mode = db.ExecuteQuery("PRAGMA journal_mode=WAL");
        if (!mode.Read() || mode.GetString(0) != "wal") {
            Log::Warning("the database " + dbPath +
                         " stays in its journal mode: SQLite did not switch it to the log");
        }
    } catch (const std::exception& e) {
        Log::Warning("the database " + dbPath + " stays in its journal mode: " + e.what());
    }
#endif
}

// The shipped bytes with the header saying "write-ahead log": the format
// versions at offsets 18 and 19 of a database file are 1 for the rollback
// journal and 2 for the log, and nothing else in the file differs between the
// two. Set in the copy, the mode costs no transaction of its own (four syncs)
// on a first start. Anything but a database file in the rollback journal,
// and the browser build's copy, is kept as it is.
std::vector<std::uint8_t> InWriteAheadLogMode(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> copy = bytes;
#ifndef __EMSCRIPTEN__
    static constexpr char kMagic[] = "SQLite format 3";
    if (copy.size() >= 100 && std::memcmp(copy.data(), kMagic, sizeof kMagic) == 0 &&
        copy[18] == 1 && copy[19] == 1) {
        copy[18] = 2;
        copy[19] = 2;
    }
#endif
    return copy;
}

} // namespace

void GameDatabase::CreateDataBase(std::string& dbPath, std::unique_ptr<DbAccess>& db,
                                  std::string_view fileName) {
    dbPath = DataFilePath(fileName);
    if (!Files::Exists(dbPath)) {
        CopyDataBase(dbPath, fileName);
    }
    db = std::make_unique<DbAccess>(ConnectionString(dbPath));
    {
        std::lock_guard lock(CheckedFilesMutex());
        if (!db->IsOpen() || CheckedFiles().count(dbPath) > 0) {
            return;
        }
    }
    std::string problem;
    try {
        problem = IntegrityProblem(*db);
    } catch (const std::exception& e) {
        Log::Warning("cannot check " + dbPath + ": " + e.what());
        return;
    }
    if (!problem.empty()) {
        // A broken file would fail every later use: keep it for inspection and
        // start again from the shipped copy.
        db.reset();
        try {
            std::string aside = KeepAside(dbPath);
            Log::Error("the database " + dbPath + " is unusable (" + problem + "); kept as " +
                       aside + ", starting again from the shipped copy");
        } catch (const std::exception& e) {
            Log::Error("the database " + dbPath + " is unusable (" + problem + ") and " + e.what());
            db = std::make_unique<DbAccess>(ConnectionString(dbPath));
            return;
        }
        CopyDataBase(dbPath, fileName);
        db = std::make_unique<DbAccess>(ConnectionString(dbPath));
    }
    UseWriteAheadLog(*db, dbPath);
    std::lock_guard lock(CheckedFilesMutex());
    CheckedFiles().insert(dbPath);
}

void GameDatabase::ForgetCheckedFiles() {
    std::lock_guard lock(CheckedFilesMutex());
    CheckedFiles().clear();
}

void GameDatabase::CopyDataBase(const std::string& dbPath, std::string_view fileName) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string stale = dbPath + suffix;
        if (Files::Exists(stale)) {
            Log::Warning("Removing " + stale + ", left without its database");
            Files::Remove(stale);
        }
    }
    AssetRequest request = AssetReader::Read(std::string(fileName));
    request.Wait();
    if (!request.Succeeded()) {
        Log::Error("Cannot copy the shipped " + std::string(fileName) + " (" + request.Error() +
                   "); an empty database will be created at " + dbPath);
        return;
    }
    try {
        // Never over a file that appeared meanwhile (another owner copied first).
        Files::CreateNew(dbPath, InWriteAheadLogMode(request.Bytes()));
    } catch (const std::runtime_error& e) {
        Log::Error(std::string("Cannot copy the shipped ") + std::string(fileName) + ": " +
                   e.what());
    }
}

// [SECTION] Tables

void GameDatabase::CreateScoreTable(DbAccess& db) {
    db.CreateTable(kScoreTable, {kIdColumn, kGoldColumn, kDiamondColumn, kTipsColumn, kStateColumn},
                   {"int", "int", "int", "int", "int"});
}

void GameDatabase::CreateSceneTable(DbAccess& db, std::string_view sceneName) {
    db.CreateTable(sceneName, {kIdColumn, kObjectColumn, kMaterialColumn, kStateColumn},
                   {"int", "text", "text", "int"});
}

std::int32_t GameDatabase::EnsureWalletRow(DbAccess& db) {
    CreateScoreTable(db);
    DbReader& rows = db.SelectCount(kScoreTable);
    rows.Read();
    if (rows.GetInt32(0) != 0) {
        return 0;
    }
    DbReader& tables = db.GetTableCount();
    tables.Read();
    std::int32_t grant = kGrantBase + kGrantPerTable * tables.GetInt32(0);
    db.InsertInto(kScoreTable, {kWalletRowId, std::to_string(grant), "0", "0", "0"});
    return grant;
}

void GameDatabase::PrepareScene(std::string_view sceneName) {
    DbUse use;
    // One commit, one sync, for what a first start makes here (three otherwise).
    DbTransaction transaction(*use, "the preparation of " + std::string(sceneName));
    EnsureWalletRow(*use);
    CreateSceneTable(*use, sceneName);
    transaction.Commit();
}

void GameDatabase::InsertSceneRow(DbAccess& db, std::string_view sceneName, std::int32_t id,
                                  std::string_view object, std::string_view material, int state) {
    db.InsertInto(sceneName, {std::to_string(id), SqlQuote(object), SqlQuote(material),
                              std::to_string(state)});
}

// [SECTION] The wallet

std::int32_t GameDatabase::WalletGold() {
    DbUse use;
    return ReadGold(*use);
}

std::int32_t GameDatabase::ReadGold(DbAccess& db) {
    DbReader& reader = db.SelectWhere(kScoreTable, {kGoldColumn, kDiamondColumn, kTipsColumn},
                                      {kIdColumn}, {"="}, {kWalletRowId});
    reader.Read();
    return reader.GetInt32(kGoldColumn);
}

namespace {
std::atomic<std::uint64_t> walletWrites{0};
} // namespace

std::uint64_t GameDatabase::WalletWrites() {
    return walletWrites.load(std::memory_order_relaxed);
}

void GameDatabase::WriteGold(DbAccess& db, std::int32_t value) {
    db.UpdateInto(kScoreTable, {kGoldColumn}, {std::to_string(value)}, kIdColumn, kWalletRowId);
    walletWrites.fetch_add(1, std::memory_order_relaxed);
}

std::int32_t GameDatabase::AddGold(DbAccess& db, std::int32_t amount) {
    // A balance beyond 32 bits is refused rather than wrapped to a negative one.
    std::int64_t sum = static_cast<std::int64_t>(ReadGold(db)) + amount;
    if (sum < INT32_MIN || sum > INT32_MAX) {
        throw DbError("adding " + std::to_string(amount) + " coins to column gold of table " +
                      kScoreTable + " would leave " + std::to_string(sum) +
                      ", beyond a 32-bit integer; the wallet is unchanged");
    }
    auto value = static_cast<std::int32_t>(sum);
    WriteGold(db, value);
    return value;
}

std::int64_t GameDatabase::ReadChangeCount(DbAccess& db) {
    DbReader& reader = db.ExecuteQuery("PRAGMA user_version");
    reader.Read();
    return reader.GetInt64(0);
}

void GameDatabase::WriteChangeCount(DbAccess& db, std::int64_t count) {
    db.ExecuteQuery("PRAGMA user_version = " + std::to_string(count));
}

} // namespace ph
