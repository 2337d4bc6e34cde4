#pragma once
// The SQLite connections beneath DbAccess. An access object is opened and
// closed for every short use of a file; opening a connection each time costs a
// file open, a read of the schema and, in a rollback journal, a journal file
// made, synced and deleted for every write. So a closed access object hands
// its connection back here and the next one to the same file takes it again:
// a connection is kept per file, idle, for the rest of the run.
//
// Each connection is made once per file and run:
// - journal_mode=WAL, synchronous=FULL: a commit appends its pages to the
//   write-ahead log and syncs that one file (one fdatasync); the commit has
//   reached the disk when it returns, and survives a kill and a power cut.
//   The log is copied back into the file (checkpointed, two syncs) by a
//   commit on the database thread (DbThread) that takes it past 1000 pages,
//   never by a commit in a frame, and when the last connection closes at the
//   end of the run, which removes the log. The game's own end of the run
//   (CloseIdle(kKeepSmallLog)) leaves a log of up to kKeptLogBytes in place
//   instead: it holds only commits that are synced already, so copying it
//   back would cost two syncs for no durability, and the next run's commits
//   append to it without writing and syncing a new log's header and directory.
// - A file that is not a database is opened as it is (no journal change), so
//   that its check (GameDatabase) can report and move it aside.
// Kept connections are checked against the file on each take: a file replaced,
// moved or removed meanwhile (a corrupt one kept aside, a test's fresh
// directory) gets a fresh connection, and the old one is closed without
// touching any file by name (no checkpoint, its log is left alone).
//
// The browser build keeps no connection and changes no journal: its files live
// in memory and are copied to the browser's storage after each close
// (DataWrites), where a log file beside the database would only double the copy.
//
// Safe to call from any thread; a connection is used by one thread at a time
// (whoever took it).

#include <chrono>
#include <string>

struct sqlite3;

namespace ph {

class DbConnections {
public:
    // A connection to path for reading and writing, made (and the file created)
    // when none is kept. Returns null and sets error (and code, SQLite's result
    // code) when the file cannot be opened.
    static sqlite3* Take(const std::string& path, std::chrono::milliseconds lockWait,
                         std::string& error, int& code);
    // Returns a connection got from Take, with no statement of its own left
    // unfinalized. An open transaction is rolled back; a connection that
    // cannot be kept is closed.
    static void Give(sqlite3* connection);
    // Closes every kept connection (= at the end of the run, before the data
    // directory's lock goes; tests between data directories). Taken ones stay.
    // The last close copies the log back into the file and removes it; with
    // kKeepSmallLog, only a log longer than kKeptLogBytes.
    enum LogAtClose { kCopyLogBack, kKeepSmallLog };
    static constexpr long long kKeptLogBytes = 1024 * 1024;
    static void CloseIdle(LogAtClose log = kCopyLogBack);
    // Connections kept idle now (tests).
    static int IdleCount();
};

} // namespace ph
