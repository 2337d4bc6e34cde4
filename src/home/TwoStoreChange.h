#pragma once
// The home screen's changes that span the database and the key-value store,
// each done exactly once, whatever point a kill or a failed write stops it at:
// the timed reward (its coins, and "StartTime" moved to the collection) and
// erase-all (every table, and the whole store).
//
// The change is first written to the store under "PendingChange" as
// "<n> reward <coins> <previous StartTime or ->" or "<n> erase", n being one
// more than the database's change count; then its database part commits in
// one transaction with the count raised to n; then the store's part is
// finished. At the home screen's next start, Resolve finishes a change whose
// database part committed (count >= n) and drops one whose part did not, so
// the reward is paid once or is still due, and an erase is whole or undone.

#include "database/DbAccess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

class TwoStoreChange {
public:
    // Adds coins to the wallet and stores startTime under "StartTime".
    // Returns the wallet as stored afterwards. Raises (DbError, or
    // std::runtime_error for the store) with nothing changed in either store
    // when a write fails before the coins commit.
    static std::int32_t ClaimReward(DbAccess& db, std::int32_t coins, const std::string& startTime);
    // Drops the tables and empties the store. Raises with nothing changed
    // when a write fails before the tables' drop commits.
    static void EraseAll(DbAccess& db, const std::vector<std::string>& tables);
    // Finishes or drops the change a stopped run left pending (logged).
    static void Resolve(DbAccess& db);
};

} // namespace ph
