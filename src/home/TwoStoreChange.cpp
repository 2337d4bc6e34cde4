/*
 * Carries one change through two stores that cannot commit together. The database commit is the
 * turning point: a failure before it is undone and rethrown, while a failed store write after it
 * is only logged, with the pending note left for Resolve. ParsePending has to accept the texts
 * that ClaimReward and EraseAll write.
 */
#include "home/TwoStoreChange.h"

#include "database/DbTransaction.h"
#include "database/GameDatabase.h"
#include "platform/base/Log.h"
#include "platform/storage/KeyValueStore.h"

#include <optional>
#include <sstream>
#include <stdexcept>

namespace ph {

namespace {

const std::string kPending(GameDatabase::kPendingChangeKey);
const std::string kStartTime(GameDatabase::kStartTimeKey);

struct Pending {
    std::int64_t number = 0;
    std::string kind;                        // "reward" or "erase"
    std::optional<std::string> oldStartTime; // the reward's: none when there was no key
};

// Reads words split by white space: "7 reward 50 1234" gives number 7 and old start time "1234",
// while "7 reward 50 -" leaves the time unset. The coins are read only to check the form, as
// Resolve never pays them.
std::optional<Pending> ParsePending(const std::string& text) {
    std::istringstream in(text);
    Pending p;
    if (!(in >> p.number >> p.kind) || p.number < 1) {
        return std::nullopt;
    }
    if (p.kind == "reward") {
        std::int64_t coins = 0;
        std::string old;
        if (!(in >> coins >> old)) {
            return std::nullopt;
        }
        if (old != "-") {
            p.oldStartTime = old;
        }
    } else if (p.kind != "erase") {
        return std::nullopt;
    }
    std::string rest;
    if (in >> rest) {
        return std::nullopt;
    }
    return p;
}

// Throws on a failed write, so it is used only ahead of the database part, when there is nothing
// to undo yet.
void CommitOrThrow(const std::vector<KeyValueStore::Change>& changes, const std::string& what,
                   bool clearFirst = false) {
    if (!KeyValueStore::Commit(changes, clearFirst)) {
        throw std::runtime_error("cannot write " + what + " to the preferences file " +
                                 KeyValueStore::FilePath());
    }
}

// The store's part of a reward that did not commit is put back: the reward is
// due again. A failure is logged; the pending change then waits for Resolve.
void DropReward(const Pending& p) {
    if (!KeyValueStore::Commit({{kStartTime, p.oldStartTime}, {kPending, std::nullopt}})) {
        Log::Error("the timed reward that was not paid is still written as pending; the next "
                   "start of the home screen drops it");
    }
}

} // namespace

std::int32_t TwoStoreChange::ClaimReward(DbAccess& db, std::int32_t coins,
                                         const std::string& startTime) {
    Pending p;
    // With a stored count of 6 the note carries 7. Until the transaction commits the count stays
    // at 6, so Resolve can tell unpaid (6) from paid (7).
    p.number = GameDatabase::ReadChangeCount(db) + 1;
    p.kind = "reward";
    if (KeyValueStore::HasKey(kStartTime)) {
        p.oldStartTime = KeyValueStore::GetString(kStartTime);
    }
    // The new start time and the note go in one commit, so the old time is not overwritten without
    // a copy of it in the note.
    CommitOrThrow({{kStartTime, startTime},
                   {kPending, std::to_string(p.number) + " reward " + std::to_string(coins) + " " +
                                  p.oldStartTime.value_or("-")}},
                  "the timed reward");
    try {
        DbTransaction transaction(db, "the timed reward");
        GameDatabase::AddGold(db, coins);
        // In the same transaction as the coins, so the count cannot reach this number unless they
        // were added.
        GameDatabase::WriteChangeCount(db, p.number);
        transaction.Commit();
    } catch (...) {
        DropReward(p);
        throw;
    }
    // Not thrown: the coins are already committed, and an error here would tell the caller that
    // nothing changed.
    if (!KeyValueStore::Commit({{kPending, std::nullopt}})) {
        Log::Warning("the paid timed reward is still written as pending; the next start of the "
                     "home screen finishes it");
    }
    return GameDatabase::ReadGold(db);
}

void TwoStoreChange::EraseAll(DbAccess& db, const std::vector<std::string>& tables) {
    std::int64_t number = GameDatabase::ReadChangeCount(db) + 1;
    CommitOrThrow({{kPending, std::to_string(number) + " erase"}}, "the erase");
    try {
        DbTransaction transaction(db, "the erase");
        for (const std::string& t : tables) {
            db.DeleteTable(t);
        }
        // Written after the drops, so that none of them can remove the raised count.
        GameDatabase::WriteChangeCount(db, number);
        transaction.Commit();
    } catch (...) {
        if (!KeyValueStore::Commit({{kPending, std::nullopt}})) {
            Log::Error("the erase that did not happen is still written as pending; the next "
                       "start of the home screen drops it");
        }
        throw;
    }
    // Clearing everything removes the note too. If that fails, the note stays beside a raised
    // count, which Resolve reads as an erase to finish.
    if (!KeyValueStore::Commit({}, true)) {
        Log::Error("the tables are erased but the preferences file could not be emptied; the "
                   "next start of the home screen empties it");
    }
}

void TwoStoreChange::Resolve(DbAccess& db) {
    if (!KeyValueStore::HasKey(kPending)) {
        return;
    }
    std::string text = KeyValueStore::GetString(kPending);
    std::optional<Pending> p = ParsePending(text);
    if (!p) {
        Log::Error("the pending change '" + text + "' is not one; dropped");
        KeyValueStore::Commit({{kPending, std::nullopt}});
        return;
    }
    bool committed = GameDatabase::ReadChangeCount(db) >= p->number;
    if (p->kind == "erase") {
        if (committed) {
            Log::Warning("finishing the erase a stopped run left: the preferences are emptied");
            KeyValueStore::Commit({}, true);
        } else {
            Log::Warning("dropping the erase a stopped run left before it happened");
            KeyValueStore::Commit({{kPending, std::nullopt}});
        }
        return;
    }
    if (committed) {
        Log::Warning("finishing the timed reward a stopped run paid");
        KeyValueStore::Commit({{kPending, std::nullopt}});
    } else {
        Log::Warning("dropping the timed reward a stopped run did not pay: it is due again");
        // Puts back the earlier start time kept in the note, or removes the key when the note held
        // "-".
        DropReward(*p);
    }
}

} // namespace ph
