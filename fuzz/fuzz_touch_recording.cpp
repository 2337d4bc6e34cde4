// The --replay file: any bytes as a touch recording, loaded and fed to an
// engine for every frame it names (up to a bound).

#include "FuzzSupport.h"

#include "app/TouchRecording.h"
#include "platform/core/Engine.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ph;
    std::string path = fuzz::ScratchDir() + "/touches.txt";
    fuzz::WriteFile(path, data, size);
    try {
        TouchRecording recording = TouchRecording::Load(path);
        Engine engine;
        for (long frame = 1; frame <= recording.lastFrame() && frame <= 64; ++frame) {
            recording.Feed(engine, frame);
            engine.Step(1.0f / 60.0f);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
