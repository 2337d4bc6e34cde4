#pragma once
// A transaction on an open access object, scoped: BEGIN IMMEDIATE when made,
// COMMIT by Commit(), ROLLBACK when it goes out of scope uncommitted (a
// statement threw, or the caller left early). Used inside a DbUse:
//
//     DbUse use(chapterDBPath, chapterDB);
//     DbTransaction transaction(*use, "the completion");
//     ... statements ...
//     transaction.Commit();
//
// IMMEDIATE takes the write lock at the start, so a transaction that began
// cannot fail later for want of it. A rollback that fails is logged, naming
// what the transaction was for; the statement's own error is what the caller
// sees.

#include "database/DbAccess.h"

#include <string>

namespace ph {

class DbTransaction {
public:
    // what names the transaction in a failed rollback's log line.
    DbTransaction(DbAccess& db, std::string what);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // Ends the transaction, keeping its statements. Raises DbError when the
    // commit fails; the destructor then rolls back.
    void Commit();

private:
    DbAccess& db_;
    std::string what_;
    bool open_ = true; // until committed or rolled back
};

} // namespace ph
