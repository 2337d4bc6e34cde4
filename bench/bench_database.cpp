// One game-database use as a paint tap makes it (bootstrap on an existing file,
// one INSERT, close) against the bare library sequence doing the same work
// (open, exec of the same INSERT, close). Both write real rows to files in the
// same directory under $TMPDIR (default /tmp) with SQLite's default pragmas;
// set TMPDIR=/dev/shm to take the disk's flushes out of the comparison.

#include "database/DbAccess.h"
#include "database/GameDatabase.h"
#include "database/SqlQuote.h"
#include "platform/base/Log.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
BENCHMARK(GameDatabaseUse)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RawSqliteUse(benchmark::State& state) {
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
BENCHMARK(RawSqliteUse)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
