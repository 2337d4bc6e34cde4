// Opening the large colouring screen cold, and restoring its saved rows, each
// against the floor under it, timed in turns in the same loop so that the
// ratios (counters "ratio") do not drift with the machine's load.
//
// ColdOpen: in a fresh engine, with every cache of the run emptied (models,
// resources, the database's first-use check), the screen is built and its
// first frame runs (palette, whitening, restore of kRows saved rows). Floor:
// tinygltf parsing the screen's two model files, plus one raw sqlite3 SELECT
// of its rows (open, prepare, step reading the texts, close).
//
// RestorePerRow: (open with kRows rows - open with none) / kRows, against
// (raw SELECT of kRows rows - raw SELECT of an empty table) / kRows. Both
// opens are warm (the models stay cached): the difference is the rows alone.

#include "app/GameTypes.h"
#include "colouring/GameManager.h"
#include "database/DbAccess.h"
#include "database/GameDatabase.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ph {
namespace {

constexpr const char* kScreen = "Scene6";
constexpr const char* kModels[] = {"models/herds/Scene6.glb"};
constexpr int kRows = 500;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A data directory with the wallet row and the screen's table holding `rows`
// coloured slots of the model (its parts' slots in turn), removed at the end.
class StartupData {
public:
    explicit StartupData(int rows) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ph-bench-start-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        Log::SetEcho(false);
        Paths::SetDataPath(dir);
        Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        RegisterGameTypes();
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        GameDatabase::PrepareScene(kScreen);
        if (rows == 0) {
            return;
        }
        Engine probe;
        AddEnginePasses(probe);
        probe.OpenScreen(kScreen);
        probe.Step(1.0f / 60);
        auto* gm = probe.FindComponent<GameManager>();
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery("BEGIN");
        int id = 0;
        for (std::size_t i = 0; id < rows; ++i) {
            MeshRenderer* part = gm->allMeshRenderer[i % gm->allMeshRenderer.size()].get();
            for (const Material& m : part->materials) {
                if (id < rows) {
                    GameDatabase::InsertSceneRow(*db, kScreen, id++, part->object().name, m.name,
                                                 GameDatabase::kStateColoured);
                }
            }
        }
        db->ExecuteQuery("COMMIT");
        db->CloseSqlConnection();
    }
    ~StartupData() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::SetEcho(true);
    }
    StartupData(const StartupData&) = delete;
    StartupData& operator=(const StartupData&) = delete;

    std::string dir;
};

// What the screen's first frame needs of its data, and nothing else.
void OpenScreen() {
    Engine engine;
    AddEnginePasses(engine);
    engine.OpenScreen(kScreen);
    engine.Step(1.0f / 60);
    benchmark::DoNotOptimize(engine.FindComponent<GameManager>()->numcent);
}

void ForgetEverything() {
    GltfImporter::ClearCache();
    BuiltInResources::ClearCache();
    GameDatabase::ForgetCheckedFiles();
}

bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    return true;
}

void ParseModels() {
    for (const char* file : kModels) {
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(SkipImage, nullptr);
        std::string err, warn;
        if (!loader.LoadBinaryFromFile(&model, &err, &warn, Paths::AssetsPath() + "/" + file)) {
            std::abort();
        }
        benchmark::DoNotOptimize(model.buffers.data());
    }
}

// The rows a restore reads, read with the bare library: open, one SELECT
// stepped to its end with both texts copied out, close.
std::size_t RawSelect(const std::string& table) {
    std::string path = GameDatabase::DataFilePath();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string sql = "SELECT * FROM " + table + " WHERE state = 1";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::vector<std::string> objects, materials;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        materials.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return objects.size();
}

void ColdOpen(benchmark::State& state) {
    StartupData data(kRows);
    double ours = 0, floor = 0;
    for (auto _ : state) {
        ForgetEverything();
        Clock::time_point start = Clock::now();
        OpenScreen();
        double t = SecondsSince(start);
        ours += t;
        state.SetIterationTime(t);

        start = Clock::now();
        ParseModels();
        benchmark::DoNotOptimize(RawSelect(kScreen));
        floor += SecondsSince(start);
    }
    ForgetEverything();
    double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(ColdOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void RestorePerRow(benchmark::State& state) {
    StartupData data(kRows);
    {
        // An empty table beside the full one, for the raw SELECT's fixed cost.
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        GameDatabase::CreateSceneTable(*db, "Empty");
        db->CloseSqlConnection();
    }
    OpenScreen(); // the models cached
    double full = 0, empty = 0, rawFull = 0, rawEmpty = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        OpenScreen();
        full += SecondsSince(start);

        state.PauseTiming();
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery(std::string("ALTER TABLE ") + kScreen + " RENAME TO Saved");
        db->ExecuteQuery(std::string("ALTER TABLE Empty RENAME TO ") + kScreen);
        db->CloseSqlConnection();
        start = Clock::now();
        OpenScreen();
        empty += SecondsSince(start);
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery(std::string("ALTER TABLE ") + kScreen + " RENAME TO Empty");
        db->ExecuteQuery(std::string("ALTER TABLE Saved RENAME TO ") + kScreen);
        db->CloseSqlConnection();

        start = Clock::now();
        benchmark::DoNotOptimize(RawSelect(kScreen));
        rawFull += SecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(RawSelect("Empty"));
        rawEmpty += SecondsSince(start);
        state.ResumeTiming();
    }
    double perRow = (full - empty) / state.iterations() / kRows;
    double rawPerRow = (rawFull - rawEmpty) / state.iterations() / kRows;
    state.counters["us_per_row"] = perRow * 1e6;
    state.counters["raw_us_per_row"] = rawPerRow * 1e6;
    state.counters["ratio"] = perRow / rawPerRow;
}
BENCHMARK(RestorePerRow)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ph
