/*
 * Sends the transaction's statements through the caller's access object, which must outlive it; a
 * flag tells the destructor whether to roll back.
 */
#include "database/DbTransaction.h"

#include "platform/base/Log.h"

#include <exception>
#include <utility>

namespace ph {

DbTransaction::DbTransaction(DbAccess& db, std::string what) : db_(db), what_(std::move(what)) {
    // If this throws, no destructor runs, so no rollback is tried.
    db_.ExecuteQuery("BEGIN IMMEDIATE");
}

DbTransaction::~DbTransaction() {
    if (!open_) {
        return;
    }
    try {
        db_.ExecuteQuery("ROLLBACK");
    } catch (const std::exception& e) {
        Log::Error("rollback of " + what_ + " failed: " + e.what());
    }
}

void DbTransaction::Commit() {
    db_.ExecuteQuery("COMMIT");
    open_ = false;
}

} // namespace ph
