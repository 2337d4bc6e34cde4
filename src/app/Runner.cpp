/*
 * Takes a run from the command line to its exit status. Main parses the options, Prepare sets the
 * paths, the log file and the game types, and then either the function registered with
 * SetWindowedRun or RunHeadless does the run. Registration has to come before Main: with nothing
 * registered, a run goes headless even without --headless. Main itself returns 1 for a bad command
 * line, and RunHeadless returns 2 when the screen does not open.
 */
#include "app/Runner.h"

#include "app/GameTypes.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/ImmediateGui.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>

#ifndef PH_SOURCE_ASSETS
#define PH_SOURCE_ASSETS "assets"
#endif

namespace ph {

namespace {
// The static inside the function is built on first use, so registering works even from another
// file's static initialiser.
Runner::WindowedRun& WindowedRunStorage() {
    static Runner::WindowedRun run;
    return run;
}
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
// At the fixed step above, 600 frames are 10 seconds of game time, however long they take to
// compute.
constexpr int kDefaultHeadlessFrames = 600;
} // namespace

void Runner::SetWindowedRun(WindowedRun run) {
    WindowedRunStorage() = std::move(run);
}

void Runner::Prepare(const RunOptions& options, const std::string& executablePath) {
    std::string dataDir =
        options.dataDir.empty() ? Application::DefaultDataPath() : options.dataDir;
    Application::SetDataPath(dataDir);
    // Reads the path back from Application, so SetDataPath has to come first.
    Debug::SetLogFile(Application::DataPath() + "/paintedherd.log");

    std::string assets = options.assetsDir;
    if (assets.empty()) {
        std::error_code ec;
        auto exe = std::filesystem::weakly_canonical(executablePath, ec);
        auto besideExe = exe.parent_path() / "assets";
        // Looks for the screens folder inside, so an unrelated "assets" directory beside the
        // executable is not taken. For /opt/game/paintedherd the test is /opt/game/assets/screens.
        assets = (!ec && std::filesystem::is_directory(besideExe / "screens"))
                     ? besideExe.string()
                     : std::string(PH_SOURCE_ASSETS);
    }
    Application::SetAssetsPath(assets);
    RegisterGameTypes();
}

// True means the press was delivered, not that it worked: an exception from the click is logged
// and still counts. Objects of that name without a Button are passed over, and the first one with
// a Button ends the search.
bool Runner::Press(Engine& engine, const std::string& name) {
    for (SceneObject* o : engine.AllObjects()) {
        if (o->name != name) {
            continue;
        }
        if (Button* button = o->Get<Button>()) {
            try {
                button->Click();
            } catch (const std::exception& e) {
                Debug::LogError("click on '" + name + "' failed: " + e.what());
            }
            return true;
        }
    }
    // Names that match no scene button go to the headless GUI, and its answer is not checked, so
    // false comes back only with another kind of GUI.
    if (auto* gui = dynamic_cast<HeadlessGui*>(&engine.gui())) {
        gui->Press(name);
        return true;
    }
    return false;
}

int Runner::RunHeadless(const RunOptions& options) {
    Engine engine;
    try {
        engine.OpenScreen(options.screen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open screen '%s': %s\n", options.screen.c_str(),
                     e.what());
        return 2;
    }
    // An explicit 0 is kept: no frame is stepped and each press is reported as not reached.
    int frames = options.frames >= 0 ? options.frames : kDefaultHeadlessFrames;
    std::deque<std::string> presses(options.presses.begin(), options.presses.end());
    // The press goes in before the step, so that same frame reacts to it. With 3 frames and 3
    // presses, frames 2 and 3 take one each and the third is reported below.
    for (int frame = 1; frame <= frames; ++frame) {
        // Frame 1 starts the screen; presses follow, one a frame.
        if (frame >= 2 && !presses.empty()) {
            if (!Press(engine, presses.front())) {
                Debug::LogWarning("--press " + presses.front() + ": no such button");
            }
            presses.pop_front();
        }
        engine.Step(kHeadlessFrameSeconds);
    }
    for (const std::string& press : presses) {
        Debug::LogWarning("--press " + press + ": not reached within " + std::to_string(frames) +
                          " frames");
    }
    if (auto* gui = dynamic_cast<HeadlessGui*>(&engine.gui())) {
        for (const std::string& label : gui->labels()) {
            std::cout << label << "\n";
        }
    }
    std::cout.flush();
    return 0;
}

int Runner::Main(int argc, const char* const* argv) {
    std::string error;
    std::optional<RunOptions> options = RunOptions::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "paintedherd: %s\n\n%s", error.c_str(), RunOptions::Usage().c_str());
        return 1;
    }
    if (options->help) {
        std::cout << RunOptions::Usage();
        return 0;
    }
    Prepare(*options, argc > 0 ? argv[0] : "paintedherd");
    if (!options->headless && WindowedRunStorage()) {
        return WindowedRunStorage()(*options);
    }
    return RunHeadless(*options);
}

} // namespace ph
