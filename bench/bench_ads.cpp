// What the ad network costs a frame: an idle frame of the large colouring
// screen with no network (the baseline), with the simulated network paced by
// the frames (headless runs: each frame waits for the network's thread to
// catch up) and with it free-running (a person's window). Compare the three
// in the same run.

#include "app/GameTypes.h"
#include "database/GameDatabase.h"
#include "platform/EngineTypes.h"
#include "platform/ads/SimulatedAdProvider.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace ph {
namespace {

void IdleFrameWithAdNetwork(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ph-bench-XXXXXX").string();
    std::string dir = ::mkdtemp(pattern.data());
    Log::SetEcho(false);
    Paths::SetDataPath(dir);
    Paths::SetAssetsPath(PH_SOURCE_ASSETS);
    RegisterGameTypes();
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    GameDatabase::PrepareScene("Scene6");
    if (state.range(0) > 0) {
        SimulatedAdProvider::Settings settings;
        settings.paced = state.range(0) == 1;
        AdProvider::Set(std::make_unique<SimulatedAdProvider>(settings));
    }
    {
        Engine engine;
        AddEnginePasses(engine);
        engine.OpenScreen("Scene6");
        for (int i = 0; i < 60; ++i) {
            engine.Step(1.0f / 60); // both adverts loaded
        }
        for (auto _ : state) {
            engine.Step(1.0f / 60);
        }
    }
    AdProvider::Set(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Log::SetEcho(true);
}
// 0: no network, 1: paced, 2: free-running.
BENCHMARK(IdleFrameWithAdNetwork)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ph
