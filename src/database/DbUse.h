#pragma once
// One use of a database file, scoped: the constructor runs the bootstrap
// (GameDatabase::CreateDataBase) into the owner's own fields, the caller runs
// its statements on the access object, and the destructor closes it
// (CloseSqlConnection, with its log line), also when a statement threw.
//
//     {
//         DbUse use(chapterDBPath, chapterDB);
//         GameDatabase::AddGold(*use, 300);
//     } // closed here
//
// No connection outlives the scope, so none spans frames. A use made off the
// database thread first waits for the saves queued there (DbThread), so it
// reads what was handed over before it.

#include "database/DbAccess.h"
#include "database/GameDatabase.h"

#include <memory>
#include <string>
#include <string_view>

namespace ph {

class DbUse {
public:
    // The owner's path and access object fields, set by the bootstrap.
    DbUse(std::string& dbPath, std::unique_ptr<DbAccess>& db,
          std::string_view fileName = GameDatabase::kFileName);
    // A use with fields of its own, for callers that own no database fields.
    explicit DbUse(std::string_view fileName = GameDatabase::kFileName);
    ~DbUse();
    DbUse(const DbUse&) = delete;
    DbUse& operator=(const DbUse&) = delete;

    DbAccess& operator*() const { return *db_; }
    DbAccess* operator->() const { return db_.get(); }

private:
    void Open(std::string& dbPath, std::string_view fileName);

    std::string ownPath_;
    std::unique_ptr<DbAccess> ownDb_;
    std::unique_ptr<DbAccess>& db_; // the owner's field, or ownDb_
};

} // namespace ph
