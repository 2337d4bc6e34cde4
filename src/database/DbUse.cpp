#include "database/DbUse.h"

#include "database/DbThread.h"
#include "platform/base/Log.h"

#include <exception>
#include <string>

namespace ph {

DbUse::DbUse(std::string& dbPath, std::unique_ptr<DbAccess>& db, std::string_view fileName)
    : db_(db) {
    Open(dbPath, fileName);
}

DbUse::DbUse(std::string_view fileName) : db_(ownDb_) {
    Open(ownPath_, fileName);
}

void DbUse::Open(std::string& dbPath, std::string_view fileName) {
    // A use sees every save handed to the database thread before it (a scene
    // opened again counts the rows of a tap still being written).
    DbThread::WaitIdle();
    try {
        GameDatabase::CreateDataBase(dbPath, db_, fileName);
    } catch (...) {
        // No destructor runs for a use that was never made.
        if (db_) {
            db_->CloseSqlConnection();
        }
        throw;
    }
}

DbUse::~DbUse() {
    if (!db_) {
        return;
    }
    // The close may run while a statement's error unwinds: it must not throw.
    try {
        db_->CloseSqlConnection();
    } catch (const std::exception& e) {
        Log::Error(std::string("closing the database after its use: ") + e.what());
    }
}

} // namespace ph
