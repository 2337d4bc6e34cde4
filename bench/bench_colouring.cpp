// A whole paint tap on the large model (ray cast, paint, fill, progress, the
// scene-table row) against the raw SQLite insert of one row on the same file;
// and opening the large screen with 500 saved rows against opening it empty.

#include "app/Autoplay.h"
#include "app/GameTypes.h"
#include "app/Launcher.h"
#include "colouring/ButtonX.h"
#include "colouring/GameManager.h"
#include "database/DbThread.h"
#include "database/GameDatabase.h"
#include "database/SqlQuote.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Button.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace ph {
namespace {

constexpr const char* kScene = "Scene6"; // the large model

struct BenchData {
    std::string dir;
    BenchData() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ph-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        Log::SetEcho(false);
        Paths::SetDataPath(dir);
        Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        RegisterGameTypes();
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        GameDatabase::PrepareScene(kScene); // the wallet row and the scene's table
    }
    ~BenchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::SetEcho(true);
    }
};

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void PaintTap(benchmark::State& state) {
    BenchData data;
    Engine engine;
    AddEnginePasses(engine);
    engine.OpenScreen(kScene);
    engine.Step(1.0f / 60);
    auto* gm = engine.FindComponent<GameManager>();
    // Select the first colour that has at least two parts: one is painted over
    // and over, the other stays grey so the colour never finishes.
    MeshRenderer* target = nullptr;
    Material* slot = nullptr;
    for (SceneObject* button : engine.FindAllByTag("ColorButton")) {
        button->Get<Button>()->Click();
        for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
            MeshRenderer* part = partRef.get();
            if (!part) {
                continue;
            }
            Vec2 p;
            if (!target && part->materials.size() == 1 &&
                ColorMatch(part->materials[0].color, Color::Grey()) &&
                Autoplay::ScreenPointOnPart(engine, *part, p)) {
                target = part;
                slot = &part->materials[0];
            }
        }
        if (target && button->Get<ButtonX>()->countOfSameColors >= 2) {
            break;
        }
        target = nullptr;
    }
    if (!target) {
        state.SkipWithError("no paintable part in view");
        return;
    }
    Vec2 point;
    Autoplay::ScreenPointOnPart(engine, *target, point);
    auto* collider = target->object().Get<Collider>();
    double tapFrameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        slot->color = Color::Grey();
        collider->enabled = true;
        engine.input.ReleaseFinger(0);
        engine.Step(1.0f / 60);
        engine.input.PressFinger(0, point);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        engine.Step(1.0f / 60); // the tap's frame: the row goes to the database thread
        tapFrameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        DbThread::WaitIdle();   // the commit on the disk
        engine.Step(1.0f / 60); // the frame that shows it
    }
    state.counters["tap_frame_us"] =
        benchmark::Counter(tapFrameSeconds * 1e6, benchmark::Counter::kAvgIterations);
    if (ColorMatch(slot->color, Color::Grey())) {
        state.SkipWithError("the tap did not paint");
    }
}
// Tap to shown: the tap's frame, the commit, the frame that shows the slot;
// tap_frame_us is the tap's frame alone, all the frame thread waits for.
BENCHMARK(PaintTap)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Min);

// Taps on frames paced at 60 a second, as a window runs them: the longest
// frame while painting (max_frame_ms, the frame's work without its wait for
// the next tick), and the frames and milliseconds from a tap's frame to the
// frame that shows it (frames_to_show, show_ms; their largest). One iteration
// is one tap; bench/tap_sync_delay.sh runs it with each sync made slow.
void PaintTapPaced(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BenchData data;
    Engine engine;
    AddEnginePasses(engine);
    engine.OpenScreen(kScene);
    engine.Step(1.0f / 60);
    auto* gm = engine.FindComponent<GameManager>();
    const auto period = std::chrono::microseconds(16667);
    Clock::time_point tick = Clock::now();
    double maxFrame = 0, maxShow = 0;
    long maxFrames = 0;
    auto frame = [&] {
        tick += period;
        std::this_thread::sleep_until(tick);
        auto start = Clock::now();
        engine.Step(1.0f / 60);
        maxFrame = std::max(maxFrame, std::chrono::duration<double>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        // The next grey slot in view of the selected colour, else of another colour.
        Material* slot = nullptr;
        Vec2 point;
        auto findSlot = [&] {
            for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
                MeshRenderer* part = partRef.get();
                if (!part || !Autoplay::ScreenPointOnPart(engine, *part, point)) {
                    continue;
                }
                for (Material& m : part->materials) {
                    if (ColorMatch(m.color, Color::Grey())) {
                        slot = &m;
                        return;
                    }
                }
            }
        };
        findSlot();
        for (SceneObject* button : engine.FindAllByTag("ColorButton")) {
            if (slot) {
                break;
            }
            button->Get<Button>()->Click();
            frame();
            findSlot();
        }
        if (!slot) {
            state.SkipWithError("no grey slot in view");
            break;
        }
        engine.input.PressFinger(0, point);
        auto tapped = Clock::now();
        frame(); // the tap's frame
        engine.input.ReleaseFinger(0);
        long frames = 0;
        while (ColorMatch(slot->color, Color::Grey()) && frames < 600) {
            frame();
            ++frames;
        }
        double show = std::chrono::duration<double>(Clock::now() - tapped).count();
        state.SetIterationTime(show);
        maxShow = std::max(maxShow, show);
        maxFrames = std::max(maxFrames, frames);
    }
    state.counters["max_frame_ms"] = maxFrame * 1e3;
    state.counters["frames_to_show"] = static_cast<double>(maxFrames);
    state.counters["show_ms"] = maxShow * 1e3;
    DbThread::WaitIdle();
}
BENCHMARK(PaintTapPaced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void RawSqliteInsert(benchmark::State& state) {
    BenchData data;
    std::string path = GameDatabase::DataFilePath();
    int id = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string sql = "INSERT INTO " + std::string(kScene) + " VALUES (" +
                          std::to_string(id++) + ", 'Body', 'PigPink', 1)";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(RawSqliteInsert)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

// The database use of one tap alone, as the controller makes it.
void GameDatabaseInsert(benchmark::State& state) {
    BenchData data;
    int id = 0;
    std::string path;
    std::unique_ptr<DbAccess> db;
    for (auto _ : state) {
        GameDatabase::CreateDataBase(path, db);
        GameDatabase::InsertSceneRow(*db, kScene, id++, "Body", "PigPink",
                                     GameDatabase::kStateColoured);
        db->CloseSqlConnection();
    }
}
BENCHMARK(GameDatabaseInsert)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void OpenLargeScreen(benchmark::State& state) {
    BenchData data;
    int rows = static_cast<int>(state.range(0));
    {
        Engine probe;
        AddEnginePasses(probe);
        probe.OpenScreen(kScene);
        probe.Step(1.0f / 60);
        auto* gm = probe.FindComponent<GameManager>();
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        int id = 0;
        for (int i = 0; id < rows; ++i) {
            MeshRenderer* part =
                gm->allMeshRenderer[static_cast<std::size_t>(i) % gm->allMeshRenderer.size()].get();
            for (const Material& m : part->materials) {
                if (id < rows) {
                    GameDatabase::InsertSceneRow(*db, kScene, id++, part->object().name, m.name,
                                                 GameDatabase::kStateColoured);
                }
            }
        }
        db->CloseSqlConnection();
    }
    for (auto _ : state) {
        Engine engine;
        AddEnginePasses(engine);
        engine.OpenScreen(kScene);
        engine.Step(1.0f / 60); // the start: palette, whitening, restore
        benchmark::DoNotOptimize(engine.FindComponent<GameManager>()->numcent);
    }
}
BENCHMARK(OpenLargeScreen)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ph

namespace ph {
namespace {

// One frame of the large screen with nobody touching it: the floor under a tap.
void IdleFrame(benchmark::State& state) {
    BenchData data;
    Engine engine;
    AddEnginePasses(engine);
    engine.OpenScreen(kScene);
    engine.Step(1.0f / 60);
    for (auto _ : state) {
        engine.Step(1.0f / 60);
    }
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ph
