// Steady headless frames: the time of one frame of a settled screen, with the
// heap allocations it makes (counter "allocs_per_frame", from the counting
// operator new this program links, tests/support/CountingAllocator.h). The
// large colouring scene and the home screen, each against a baseline frame of
// an engine with no screen open, measured in the same run.

#include "app/GameServices.h"
#include "app/GameTypes.h"
#include "database/GameDatabase.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ph {
namespace {

using test::CountingAllocator;

constexpr float kFrame = 1.0f / 60;
constexpr int kSettleFrames = 120;

struct FrameBenchData {
    std::string dir;
    FrameBenchData() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ph-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        ResetGameServices();
        Log::SetEcho(false);
        Paths::SetDataPath(dir);
        Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        RegisterGameTypes();
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    }
    ~FrameBenchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        Log::SetEcho(true);
    }
};

// Frames of `screen` once it has settled ("" for no screen at all).
void SteadyFrame(benchmark::State& state, const std::string& screen) {
    FrameBenchData data;
    Engine engine;
    AddEnginePasses(engine);
    if (!screen.empty()) {
        if (screen.rfind("Scene", 0) == 0) {
            GameDatabase::PrepareScene(screen);
        }
        engine.OpenScreen(screen);
    }
    for (int i = 0; i < kSettleFrames; ++i) {
        engine.Step(kFrame);
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        CountingAllocator::Reset();
        engine.Step(kFrame);
        allocations += CountingAllocator::Count();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void SteadyFrameBaseline(benchmark::State& state) {
    SteadyFrame(state, "");
}
void SteadyFrameLargeScene(benchmark::State& state) {
    SteadyFrame(state, "Scene6");
}
void SteadyFrameHome(benchmark::State& state) {
    SteadyFrame(state, "Start");
}

BENCHMARK(SteadyFrameBaseline);
BENCHMARK(SteadyFrameLargeScene);
BENCHMARK(SteadyFrameHome);

} // namespace
} // namespace ph
