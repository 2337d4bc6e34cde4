#include "database/GameDatabase.h"

#include "database/SqlQuote.h"

#include "platform/base/Log.h"
#include "platform/storage/AssetReader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <stdexcept>

namespace ph {

std::string GameDatabase::DataFilePath(std::string_view fileName) {
    return Paths::DataPath() + std::string(fileName);
}

std::string GameDatabase::ConnectionString(std::string_view path) {
    return std::string(kConnectionPrefix) + std::string(path);
}

void GameDatabase::CreateDataBase(std::string& dbPath, std::unique_ptr<DbAccess>& db,
                                  std::string_view fileName) {
    dbPath = DataFilePath(fileName);
    if (!Files::Exists(dbPath)) {
        CopyDataBase(dbPath, fileName);
    }
    db = std::make_unique<DbAccess>(ConnectionString(dbPath));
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
        Files::WriteAllBytes(dbPath, request.Bytes());
    } catch (const std::runtime_error& e) {
        Log::Error(std::string("Cannot copy the shipped ") + std::string(fileName) + ": " +
                   e.what());
    }
}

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
    std::string path;
    std::unique_ptr<DbAccess> db;
    CreateDataBase(path, db);
    EnsureWalletRow(*db);
    CreateSceneTable(*db, sceneName);
    db->CloseSqlConnection();
}

void GameDatabase::InsertSceneRow(DbAccess& db, std::string_view sceneName, std::int32_t id,
                                  std::string_view object, std::string_view material, int state) {
    db.InsertInto(sceneName, {std::to_string(id), SqlQuote(object), SqlQuote(material),
                              std::to_string(state)});
}

std::int32_t GameDatabase::ReadGold(DbAccess& db) {
    DbReader& reader = db.SelectWhere(kScoreTable, {kGoldColumn, kDiamondColumn, kTipsColumn},
                                      {kIdColumn}, {"="}, {kWalletRowId});
    reader.Read();
    return reader.GetInt32(kGoldColumn);
}

void GameDatabase::WriteGold(DbAccess& db, std::int32_t value) {
    db.UpdateInto(kScoreTable, {kGoldColumn}, {std::to_string(value)}, kIdColumn, kWalletRowId);
}

std::int32_t GameDatabase::AddGold(DbAccess& db, std::int32_t amount) {
    // Wraps like the 32-bit sum it is, rather than overflowing.
    std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadGold(db)) +
                                                   static_cast<std::uint32_t>(amount));
    WriteGold(db, value);
    return value;
}

} // namespace ph
