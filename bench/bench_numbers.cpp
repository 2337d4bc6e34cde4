// The numbers on the model while the view turns: a frame of the large screen
// (Scene6) whose camera turns a degree each frame, so that the numbers are
// placed again every frame, against the same frames with the numbers switched
// off (the floor, in the same run). Reported per frame; `numbers` counts
// those shown, `ratio` is the turning frame over the floor.

#include "app/GameTypes.h"
#include "app/Launcher.h"
#include "colouring/GameManager.h"
#include "colouring/PartNumbers.h"
#include "database/GameDatabase.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace ph {
namespace {

struct NumbersBenchData {
    std::string dir;
    NumbersBenchData() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ph-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        Log::SetEcho(false);
        Paths::SetDataPath(dir);
        Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        RegisterGameTypes();
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        GameDatabase::PrepareScene("Scene6");
    }
    ~NumbersBenchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::SetEcho(true);
    }
};

// Seconds per turning frame, with or without the numbers.
double TurningFrames(Engine& engine, PartNumbers& numbers, bool on, int frames) {
    numbers.enabled = on;
    SceneObject* camera = engine.FindByTag("MainCamera");
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        camera->transform.RotateAround({0, 0, 0}, kUp, 1.0f);
        engine.Step(1.0f / 60);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void NumbersWhileTurning(benchmark::State& state) {
    NumbersBenchData data;
    Engine engine;
    AddEnginePasses(engine);
    engine.screenSize = Vec2(540, 960);
    engine.OpenScreen("Scene6");
    engine.Step(1.0f / 60);
    auto* numbers = engine.FindComponent<PartNumbers>();
    double withNumbers = 0, floor = 0;
    int rounds = 0;
    for (auto _ : state) {
        withNumbers += TurningFrames(engine, *numbers, true, 30);
        floor += TurningFrames(engine, *numbers, false, 30);
        ++rounds;
    }
    numbers->enabled = true;
    engine.Step(1.0f / 60);
    state.counters["numbers"] = static_cast<double>(numbers->shown().size());
    state.counters["numbers_us"] = withNumbers / rounds * 1e6;
    state.counters["floor_us"] = floor / rounds * 1e6;
    state.counters["ratio"] = withNumbers / floor;
}
BENCHMARK(NumbersWhileTurning)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace ph
