#pragma once
// Headless test harness: an engine with a fresh data directory, screens loaded
// from the shipped assets or from fixture text, touches fed by hand and frames
// stepped with an exact duration. Log lines are captured, not echoed.

#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "support/TempDir.h"

#include <mutex>
#include <string>
#include <vector>

namespace ph::test {

class Harness {
public:
    // Assets default to the project's shipped assets directory.
    Harness();
    ~Harness();

    Engine engine;
    TempDir data;   // the data directory of this test
    TempDir assets; // fixture assets (used after UseFixtureAssets)

    // Serves assets from `assets` (fixtures) instead of the shipped directory.
    void UseFixtureAssets();
    // Writes assets/screens/<name>.json (switching to fixture assets) and opens it.
    void OpenFixture(const std::string& name, const std::string& json);
    // Opens a screen at once; throws what the load throws.
    void Open(const std::string& name) { engine.OpenScreen(name); }

    void Step(int frames = 1, float seconds = kFrame);
    // One-finger tap: down for one frame at `position`, up on the next.
    void Tap(Vec2 position, int fingerId = 0);

    // The lines logged so far (a copy: the database thread logs too).
    std::vector<std::string> logs() const;
    std::vector<std::string> errors() const;
    bool Logged(const std::string& fragment) const;
    void ClearLogs();

    static constexpr float kFrame = 1.0f / 60.0f;
    // Run after every stepped frame (= nothing): a harness of the game waits
    // there for the work the frame handed to the database thread.
    void (*afterFrame)() = nullptr;

protected:
    // Resets with `resetServices` instead of ResetServices: a harness of the
    // game resets the game's services too.
    explicit Harness(void (*resetServices)());

private:
    int capture_ = 0;
    mutable std::mutex logsMutex_; // the capture runs on the logging thread
    std::vector<std::string> logs_;
    std::vector<bool> errorLevels_;
};

} // namespace ph::test
