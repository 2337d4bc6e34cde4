/*
 * Prepares a clean engine for a test and records its log lines. The constructor resets the
 * services first and only then sets the log, the paths and the types, so the reset cannot undo
 * them. Step drives all frames, including those of Tap, and the log readers share one mutex with
 * the capture.
 */
#include "support/Harness.h"

#include "platform/EngineTypes.h"
#include "platform/Services.h"
#include "platform/storage/Paths.h"

namespace ph::test {

Harness::Harness() : Harness(&ResetServices) {}

Harness::Harness(void (*resetServices)()) {
    resetServices();
    Log::SetEcho(false);
    capture_ = Log::AddCapture([this](Log::Level level, const std::string& line) {
        std::lock_guard lock(logsMutex_);
        logs_.push_back(line);
        // Grows in step with logs_ under the same lock; errors() pairs the two by index.
        errorLevels_.push_back(level == Log::Level::Error);
    });
    Paths::SetDataPath(data.path());
    Paths::SetAssetsPath(PH_SOURCE_ASSETS);
    RegisterEngineTypes();
    AddEnginePasses(engine);
}

Harness::~Harness() {
    // The capture holds this, so it must go before the log members are destroyed.
    Log::RemoveCapture(capture_);
    Log::SetEcho(true);
}

void Harness::UseFixtureAssets() {
    Paths::SetAssetsPath(assets.path());
}

void Harness::OpenFixture(const std::string& name, const std::string& json) {
    UseFixtureAssets();
    assets.Write("screens/" + name + ".json", json);
    engine.OpenScreen(name);
}

void Harness::Step(int frames, float seconds) {
    for (int i = 0; i < frames; ++i) {
        engine.Step(seconds);
        // Runs after each frame, not once at the end, so the next frame finds its work done.
        if (afterFrame) {
            afterFrame();
        }
    }
}

void Harness::Tap(Vec2 position, int fingerId) {
    engine.input.PressFinger(fingerId, position);
    // The press needs a frame of its own before the release.
    Step();
    engine.input.ReleaseFinger(fingerId);
    Step();
}

std::vector<std::string> Harness::logs() const {
    std::lock_guard lock(logsMutex_);
    return logs_;
}

void Harness::ClearLogs() {
    std::lock_guard lock(logsMutex_);
    logs_.clear();
    errorLevels_.clear();
}

std::vector<std::string> Harness::errors() const {
    std::lock_guard lock(logsMutex_);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < logs_.size(); ++i) {
        if (errorLevels_[i]) {
            out.push_back(logs_[i]);
        }
    }
    return out;
}

bool Harness::Logged(const std::string& fragment) const {
    std::lock_guard lock(logsMutex_);
    for (const std::string& line : logs_) {
        if (line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace ph::test
