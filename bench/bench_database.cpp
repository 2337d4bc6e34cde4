// One game-database use as a paint tap makes it (bootstrap on an existing
// file, one INSERT, close: a kept connection in SQLite's write-ahead log,
// beneath DbAccess) against its floors:
// - WriteSyncFloor: one write of a row's bytes and one fdatasync of a file in
//   the same directory, the least a lasting save can cost;
// - WalKeptConnectionFloor: the bare library on one connection kept open, in
//   write-ahead-log mode with synchronous=FULL, one INSERT a row;
// - RollbackOpenCloseBefore: the bare library as the game saved before, a
//   connection opened and closed for every INSERT in the default rollback
//   journal (4 syncs a row).
// All write real rows to files in one directory under $TMPDIR (default /tmp);
// set TMPDIR=/dev/shm to take the disk's flushes out of the comparison. Run
// with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// for interleaved repetitions; each reports its min beside mean and median.

#include "database/DbAccess.h"
#include "database/DbConnections.h"
#include "database/GameDatabase.h"
#include "database/SqlQuote.h"
#include "platform/base/Log.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A scratch data directory holding Scene.db with the table Scene1, removed at exit.
class BenchDir {
public:
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ph-bench-db-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path = buffer.data();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

BenchDir& Dir() {
    static BenchDir dir;
    return dir;
}

std::string InsertText(std::int64_t id) {
    return "INSERT INTO Scene1 VALUES (" + std::to_string(id) + ", " + ph::SqlQuote("Leg") + ", " +
           ph::SqlQuote("Brown") + ", 1)";
}

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void GameDatabaseUse(benchmark::State& state) {
    ph::Log::SetEcho(false);
    ph::Paths::SetDataPath(Dir().path + "/game");
    std::string chapterDBPath;
    std::unique_ptr<ph::DbAccess> chapterDB;
    ph::GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
    ph::GameDatabase::CreateSceneTable(*chapterDB, "Scene1");
    chapterDB->CloseSqlConnection();

    std::int64_t id = 0;
    for (auto _ : state) {
        ph::GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
        ph::GameDatabase::InsertSceneRow(*chapterDB, "Scene1", static_cast<std::int32_t>(id), "Leg",
                                         "Brown", ph::GameDatabase::kStateColoured);
        chapterDB->CloseSqlConnection();
        ++id;
    }
    state.SetItemsProcessed(state.iterations());
    ph::Log::SetEcho(true);
}
BENCHMARK(GameDatabaseUse)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Min);

void RollbackOpenCloseBefore(benchmark::State& state) {
    std::filesystem::create_directories(Dir().path + "/raw");
    std::string path = Dir().path + "/raw/Scene.db";
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(
        db, "CREATE TABLE IF NOT EXISTS Scene1 (id int, object text, material text, state int)",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);

    std::int64_t id = 0;
    for (auto _ : state) {
        std::string text = InsertText(id);
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
        }
        sqlite3_close(db);
        ++id;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RollbackOpenCloseBefore)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Min);

void WalKeptConnectionFloor(benchmark::State& state) {
    std::filesystem::create_directories(Dir().path + "/wal");
    std::string path = Dir().path + "/wal/Scene.db";
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS "
                 "Scene1 (id int, object text, material text, state int)",
                 nullptr, nullptr, nullptr);
    std::int64_t id = 0;
    for (auto _ : state) {
        std::string text = InsertText(id);
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
        }
        ++id;
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WalKeptConnectionFloor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Min);

void WriteSyncFloor(benchmark::State& state) {
    std::filesystem::create_directories(Dir().path + "/sync");
    std::string path = Dir().path + "/sync/rows";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the file of the floor");
        return;
    }
    std::int64_t id = 0;
    for (auto _ : state) {
        std::string row = InsertText(id++) + "\n"; // a row's worth of bytes
        if (::write(fd, row.data(), row.size()) != static_cast<ssize_t>(row.size()) ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("write or fdatasync failed");
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriteSyncFloor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Min);

} // namespace
