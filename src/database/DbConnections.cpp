#include "database/DbConnections.h"

#include "database/DbThread.h"
#include "platform/base/Log.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ph {

namespace {

// Kept connections beyond this many idle ones to one file are closed.
constexpr int kMaxIdlePerFile = 3;

struct Kept {
    sqlite3* connection = nullptr;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool inLog = false; // the file is in write-ahead-log mode: kept after its use
    bool idle = false;  // not taken
};

struct Pool {
    std::mutex mutex;
    std::vector<Kept> kept;
    // At exit: the last close copies the log into the file and removes it.
    ~Pool();
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

bool Identity(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

// stale: the file was replaced or removed since the connection opened it. Its
// close then writes nothing back and removes nothing by name: the log and
// shared-memory files at its path may belong to the file there now.
void Close(sqlite3* connection, bool stale) {
    if (stale) {
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (sqlite3_close(connection) != SQLITE_OK) {
        // Only a statement nobody finalized keeps it busy; it closes with that statement.
        Log::Error(std::string("DbError: closing the database: ") + sqlite3_errmsg(connection));
        sqlite3_close_v2(connection);
    }
}

// Whether the log beside `path` is at most `bytes` long (no log: yes).
bool LogAtMost(const std::string& path, long long bytes) {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) != 0 || st.st_size <= bytes;
}

void CloseIdleOf(Pool& pool, DbConnections::LogAtClose log = DbConnections::kCopyLogBack) {
    std::vector<Kept> idle;
    {
        std::lock_guard lock(pool.mutex);
        auto firstIdle = std::stable_partition(pool.kept.begin(), pool.kept.end(),
                                               [](const Kept& k) { return !k.idle; });
        idle.assign(std::make_move_iterator(firstIdle), std::make_move_iterator(pool.kept.end()));
        pool.kept.erase(firstIdle, pool.kept.end());
    }
    for (const Kept& k : idle) {
        dev_t device = 0;
        ino_t inode = 0;
        bool same = Identity(k.path, device, inode) && device == k.device && inode == k.inode;
        if (same && k.inLog && log == DbConnections::kKeepSmallLog &&
            LogAtMost(k.path, DbConnections::kKeptLogBytes)) {
            sqlite3_db_config(k.connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        Close(k.connection, !same);
    }
}

Pool::~Pool() {
    CloseIdleOf(*this);
}

#ifndef __EMSCRIPTEN__
// The first word of a one-value pragma's answer; "" when it failed.
std::string Pragma(sqlite3* connection, const char* text) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(connection, text, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        if (const unsigned char* t = sqlite3_column_text(statement, 0)) {
            value = reinterpret_cast<const char*>(t);
        }
    }
    sqlite3_finalize(statement);
    return value;
}
#endif

// A connection to a file in write-ahead-log mode is kept, with a sync at
// every commit. The mode is read, never set here: a file gets it from its
// check (GameDatabase), so that a damaged file is never written to before it
// is kept aside. False for any other file (not a database, another journal mode).
bool InWriteAheadLog(sqlite3* connection) {
#ifdef __EMSCRIPTEN__
    (void)connection;
    return false;
#else
    // The schema read opens the log of a file in that mode; the mode's query alone would not.
    if (Pragma(connection, "PRAGMA schema_version").empty() ||
        Pragma(connection, "PRAGMA journal_mode") != "wal") {
        return false;
    }
    return sqlite3_exec(connection, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
#endif
}

// The log is copied back into the file (two syncs) by the commit that takes
// it past 1000 pages: a commit on the database thread, never one in a frame.
void CheckpointOnlyOnTheDatabaseThread(sqlite3* connection) {
    sqlite3_wal_autocheckpoint(connection, DbThread::OnDatabaseThread() ? 1000 : 0);
}

} // namespace

sqlite3* DbConnections::Take(const std::string& path, std::chrono::milliseconds lockWait,
                             std::string& error, int& code) {
    Pool& pool = ThePool();
    std::vector<sqlite3*> stale;
    sqlite3* connection = nullptr;
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool exists = Identity(path, device, inode);
        std::lock_guard lock(pool.mutex);
        for (auto it = pool.kept.begin(); it != pool.kept.end();) {
            if (it->path != path || !it->idle) {
                ++it;
            } else if (!exists || it->device != device || it->inode != inode) {
                stale.push_back(it->connection);
                it = pool.kept.erase(it);
            } else if (!connection) {
                it->idle = false;
                connection = it->connection;
                ++it;
            } else {
                ++it;
            }
        }
    }
    for (sqlite3* old : stale) {
        Close(old, true);
    }
    if (connection) {
        sqlite3_busy_timeout(connection, static_cast<int>(lockWait.count()));
        CheckpointOnlyOnTheDatabaseThread(connection);
        return connection;
    }

    int rc =
        sqlite3_open_v2(path.c_str(), &connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The handle of a failed open still holds the error and must be closed.
        error = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
        code = rc;
        sqlite3_close(connection);
        return nullptr;
    }
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_timeout(connection, static_cast<int>(lockWait.count()));
    Kept kept;
    kept.connection = connection;
    kept.path = path;
    kept.inLog = InWriteAheadLog(connection) && Identity(path, kept.device, kept.inode);
    CheckpointOnlyOnTheDatabaseThread(connection);
    std::lock_guard lock(pool.mutex);
    pool.kept.push_back(std::move(kept));
    return connection;
}

void DbConnections::Give(sqlite3* connection) {
    if (!connection) {
        return;
    }
    if (!sqlite3_get_autocommit(connection)) {
        // A use that left a transaction open ends it as a close would.
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool keep = sqlite3_get_autocommit(connection) && !sqlite3_next_stmt(connection, nullptr);
    Pool& pool = ThePool();
    std::unique_lock lock(pool.mutex);
    auto it = std::find_if(pool.kept.begin(), pool.kept.end(),
                           [&](const Kept& k) { return k.connection == connection; });
    if (it != pool.kept.end()) {
        if (keep && !it->inLog) {
            // A file switched to the log during this use (its check) is kept from now on.
            std::string path = it->path;
            lock.unlock();
            bool inLog = InWriteAheadLog(connection);
            dev_t device = 0;
            ino_t inode = 0;
            bool same = Identity(path, device, inode);
            lock.lock();
            it = std::find_if(pool.kept.begin(), pool.kept.end(),
                              [&](const Kept& c) { return c.connection == connection; });
            it->inLog = inLog && same;
            it->device = device;
            it->inode = inode;
        }
        int idleToFile =
            static_cast<int>(std::count_if(pool.kept.begin(), pool.kept.end(), [&](const Kept& k) {
                return k.idle && k.path == it->path;
            }));
        if (keep && it->inLog && idleToFile < kMaxIdlePerFile) {
            it->idle = true;
            return;
        }
        pool.kept.erase(it);
    }
    lock.unlock();
    Close(connection, false);
}

void DbConnections::CloseIdle(LogAtClose log) {
    CloseIdleOf(ThePool(), log);
}

int DbConnections::IdleCount() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return static_cast<int>(
        std::count_if(pool.kept.begin(), pool.kept.end(), [](const Kept& k) { return k.idle; }));
}

} // namespace ph
