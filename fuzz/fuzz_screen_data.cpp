// Screen data as the loader reads it: any bytes as screens/Fuzz.json, opened
// with the game's types registered. A refused file is a ScreenDataError.

#include "FuzzSupport.h"

#include "app/GameTypes.h"
#include "platform/EngineTypes.h"
#include "platform/core/Engine.h"
#include "platform/storage/Paths.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ph;
    static const bool ready = [] {
        Paths::SetDataPath(fuzz::ScratchDir() + "/data");
        Paths::SetAssetsPath(fuzz::ScratchDir() + "/assets");
        fuzz::WriteFile(fuzz::ScratchDir() + "/assets/shared/thing.json",
                        reinterpret_cast<const std::uint8_t*>(R"({"object": {"name": "T"}})"), 25);
        RegisterGameTypes();
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(Paths::AssetsPath() + "/screens/Fuzz.json", data, size);
    Engine engine;
    AddEnginePasses(engine);
    try {
        engine.OpenScreen("Fuzz");
        engine.Step(1.0f / 60.0f);
    } catch (const std::exception&) {
    }
    return 0;
}
