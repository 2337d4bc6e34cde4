// The browser build's entry: the game on the page's canvas, its frames driven
// by the browser's animation frame (emscripten_set_main_loop), so nothing ever
// blocks the page. The page's script (web/paintedherd.pre.js) has by now made
// sure this is the only tab of the game, loaded the data directory from the
// browser's lasting storage into /data, and turned the page address's
// parameters into the command-line options ("?screen=Scene1&autoplay" is
// --screen Scene1 --autoplay), of which only those that touch no file are
// taken (app/PageAddress.h).

#include "app/Autoplay.h"
#include "app/Launcher.h"
#include "app/PageAddress.h"
#include "app/RunOptions.h"
#include "app/SceneDump.h"
#include "app/WindowedGame.h"
#include "backend/sdl/Window.h"
#include "colouring/Backdrop.h"
#include "home/ModelFileButton.h"
#include "platform/3d/Camera.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/DataWrites.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Button.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

// [SECTION] The page's run

// Held for the whole page: the main loop outlives main()'s stack.
struct WebRun {
    ph::RunOptions options;
    std::unique_ptr<ph::Window> window;
    std::unique_ptr<ph::WindowedGame> game;
    std::string lastDump;
    // The player's next move, asked for by the page's tests (ph_web_next_gesture).
    std::unique_ptr<ph::Autoplay> planner;
    ph::Engine* plannerEngine = nullptr;
    std::string plannerScreen;
    // Files the page put in its file system for the game to import (ph_web_drop_file).
    int dropsWaiting = 0;
};
WebRun* gRun = nullptr;

// [SECTION] Lasting storage: what changed in the data directory, written to the browser

// The page's script writes the files that changed since its last write to
// IndexedDB at once (Module.paintedHerdSave); from another thread the call is
// queued to the page's thread, which runs it between frames.
void OnDataWritten() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.paintedHerdSave) {
            Module.paintedHerdSave();
        }
    });
}

// [SECTION] A scene's files, fetched by the page when the scene is first opened

ph::Engine::ScreenFiles ScreenFilesOnThePage(const std::string& screen) {
    // 0 here, 1 on their way, 2 cannot come (web/paintedherd.pre.js).
    int state = EM_ASM_INT(
        {
            return Module.paintedHerdScreenFiles ? Module.paintedHerdScreenFiles(UTF8ToString($0))
                                                 : 0;
        },
        screen.c_str());
    return state == 1   ? ph::Engine::ScreenFiles::Coming
           : state == 2 ? ph::Engine::ScreenFiles::Missing
                        : ph::Engine::ScreenFiles::Ready;
}

// [SECTION] Stopping and the frame

// The page shows what stopped the game (the console has the details).
void Stop(const std::string& why) {
    std::fprintf(stderr, "paintedherd: %s\n", why.c_str());
    EM_ASM(
        {
            if (Module.paintedHerdFailed)
                Module.paintedHerdFailed(UTF8ToString($0));
        },
        why.c_str());
}

// [SECTION] Models of the player's own: files chosen or dropped on the page

// Imports what the page dropped (as the window's frame would) and tells the
// page what became of each file (Module.paintedHerdImported): it shows a
// refusal's reason and removes its temporary copies.
void ImportDroppedFiles(ph::Engine& engine) {
    gRun->dropsWaiting = 0;
    for (const ph::Launcher::DroppedFile& file : ph::Launcher::ImportDroppedFiles(engine)) {
        EM_ASM(
            {
                if (Module.paintedHerdImported)
                    Module.paintedHerdImported(UTF8ToString($0), UTF8ToString($1),
                                               UTF8ToString($2));
            },
            file.path.c_str(), file.scene.c_str(), file.error.c_str());
    }
}

void Frame() {
    ph::Engine* engine = gRun->game->engine();
    if (engine && !engine->screenFiles) {
        engine->screenFiles = ScreenFilesOnThePage;
    }
    if (engine && gRun->dropsWaiting > 0) {
        ImportDroppedFiles(*engine);
    }
    if (gRun->game->Frame(false)) {
        return;
    }
    emscripten_cancel_main_loop();
    int status = gRun->game->Finish();
    std::fprintf(stderr, "paintedherd: the run ended with status %d\n", status);
    OnDataWritten();
    EM_ASM(
        {
            if (Module.paintedHerdEnded)
                Module.paintedHerdEnded($0);
        },
        status);
}

} // namespace

// [SECTION] Queries for the page's tests (exported to its script)

extern "C" {
// The active screen as the --dump JSON, for the page's tests; "" before the
// first screen opened. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ph_web_dump() {
    if (!gRun || !gRun->game || !gRun->game->engine()) {
        return "";
    }
    gRun->lastDump = ph::SceneDump::Json(*gRun->game->engine());
    return gRun->lastDump.c_str();
}

// What a player would do next on the colouring screen, for the page's tests to
// do with real touch events, as JSON: "kind" (wait, tap, drag, click, done,
// failed); for a tap or drag "x", "y" where the finger goes down and for a drag
// "dx", "dy" per frame, "frames" and "hold", all in fractions of the canvas
// from its upper-left corner; "why" when it failed. A button out of reach of
// any touch is clicked here ("click"). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ph_web_next_gesture() {
    ph::Engine* engine = gRun && gRun->game ? gRun->game->engine() : nullptr;
    if (!engine) {
        return "";
    }
    if (!gRun->planner || gRun->plannerEngine != engine ||
        gRun->plannerScreen != engine->activeScreenName()) {
        gRun->planner = std::make_unique<ph::Autoplay>(*engine);
        gRun->plannerEngine = engine;
        gRun->plannerScreen = engine->activeScreenName();
    }
    using Kind = ph::Autoplay::Gesture::Kind;
    ph::Autoplay::Gesture gesture = gRun->planner->NextGesture();
    const ph::Vec2 size = engine->screenSize;
    nlohmann::json out;
    switch (gesture.kind) {
    case Kind::Wait:
        out["kind"] = "wait";
        break;
    case Kind::Tap:
        out["kind"] = "tap";
        break;
    case Kind::Drag:
        out["kind"] = "drag";
        break;
    case Kind::Click:
        out["kind"] = "click";
        gesture.button->Get<ph::Button>()->Click();
        break;
    case Kind::Done:
        out["kind"] = "done";
        break;
    case Kind::Failed:
        out["kind"] = "failed";
        out["why"] = gRun->planner->failure();
        break;
    }
    out["x"] = gesture.at.x / size.x;
    out["y"] = 1.0f - gesture.at.y / size.y;
    out["dx"] = gesture.step.x / size.x;
    out["dy"] = -gesture.step.y / size.y;
    out["frames"] = gesture.frames;
    out["hold"] = gesture.holdFrames;
    gRun->lastDump = out.dump();
    return gRun->lastDump.c_str();
}

// A file the page wrote into its file system, chosen with the file button or
// dropped on the page, to be imported before the next frame as a file dropped
// on a window is (Input::DropFile); the page hears of it through
// Module.paintedHerdImported. 0 before the game runs.
EMSCRIPTEN_KEEPALIVE int ph_web_drop_file(const char* path) {
    ph::Engine* engine = gRun && gRun->game ? gRun->game->engine() : nullptr;
    if (!engine || !path) {
        return 0;
    }
    engine->input.DropFile(path);
    ++gRun->dropsWaiting;
    return 1;
}

// Whether a press or release at (x, y), fractions of the canvas from its
// upper-left corner, lands on the player page's file button: the page then
// opens its file chooser within the player's own touch or click, as browsers
// require (home/ModelFileButton.h).
EMSCRIPTEN_KEEPALIVE int ph_web_on_model_file_button(double x, double y) {
    ph::Engine* engine = gRun && gRun->game ? gRun->game->engine() : nullptr;
    if (!engine) {
        return 0;
    }
    const ph::Vec2 size = engine->screenSize;
    ph::Vec2 at(static_cast<float>(x) * size.x, (1.0f - static_cast<float>(y)) * size.y);
    try {
        return ph::ModelFileButton::At(*engine, at) ? 1 : 0;
    } catch (const std::exception& e) {
        // Nothing may be thrown into the page's event handler.
        ph::Log::Error(std::string("cannot tell whether a tap is on the file button: ") + e.what());
        return 0;
    }
}

// Where the colouring screen shows its model, for the page's tests to check a
// screenshot: "model" [x0, y0, x1, y1], the screen box of the white model's
// parts in fractions of the canvas from its upper-left corner; "background"
// the camera's clear colour and "palette" the palette buttons' colours, as
// [r, g, b] in 0..255. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ph_web_scene_layout() {
    ph::Engine* engine = gRun && gRun->game ? gRun->game->engine() : nullptr;
    ph::Vec2 lo, hi;
    if (!engine || !ph::SceneDump::ModelOnScreen(*engine, lo, hi)) {
        return "";
    }
    const ph::Vec2 size = engine->screenSize;
    auto rgb = [](const ph::Color& c) {
        return nlohmann::json::array({std::clamp(c.r, 0.0f, 1.0f) * 255,
                                      std::clamp(c.g, 0.0f, 1.0f) * 255,
                                      std::clamp(c.b, 0.0f, 1.0f) * 255});
    };
    nlohmann::json out;
    out["model"] = {
        std::clamp(lo.x / size.x, 0.0f, 1.0f), std::clamp(1 - hi.y / size.y, 0.0f, 1.0f),
        std::clamp(hi.x / size.x, 0.0f, 1.0f), std::clamp(1 - lo.y / size.y, 0.0f, 1.0f)};
    out["background"] = rgb(ph::Camera::Main(*engine)->backgroundColor);
    out["setting"] = nlohmann::json::array(); // the ground's colours, lit like the model
    for (const ph::Color& colour : ph::Backdrop::SettingColours(*engine)) {
        out["setting"].push_back(rgb(colour));
    }
    out["palette"] = nlohmann::json::array();
    for (const ph::Color& colour : ph::SceneDump::PaletteColours(*engine)) {
        out["palette"].push_back(rgb(colour));
    }
    gRun->lastDump = out.dump();
    return gRun->lastDump.c_str();
}
}

// [SECTION] The start: options, data directory, the canvas's window, the main loop

int main(int argc, char** argv) {
    // Only what touches no file: anyone can send a link to the page.
    std::string error;
    std::optional<ph::PageAddress> page = ph::PageAddress::Parse(argc, argv, error);
    std::optional<ph::RunOptions> options;
    if (page) {
        std::vector<const char*> arguments;
        for (const std::string& argument : page->arguments) {
            arguments.push_back(argument.c_str());
        }
        options =
            ph::RunOptions::Parse(static_cast<int>(arguments.size()), arguments.data(), error);
    }
    if (!options) {
        Stop("bad page address parameters: " + error);
        return 1;
    }
    for (const auto& [name, value] : page->environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    // The page's files: /data is the browser's lasting storage, /assets the
    // packaged assets.
    options->dataDir = "/data";
    options->assetsDir = "/assets";
    // The lock lives as long as the page's game does (Web Locks keep other tabs out).
    static std::unique_ptr<ph::DataDirectoryLock> lock;
    try {
        lock = ph::Launcher::Prepare(*options, argc > 0 ? argv[0] : "paintedherd");
    } catch (const std::exception& e) {
        Stop(e.what());
        return 1;
    }
    if (!options->screenGiven &&
        !ph::Files::Exists(ph::Paths::AssetsPath() + "/screens/" + options->screen + ".json")) {
        options->screen = "Scene1";
    }
    ph::DataWrites::SetListener(OnDataWritten);
    // The page's file chooser takes the player page's file button.
    ph::ModelFileButton::SetPageChoosesFiles(true);

    gRun = new WebRun{};
    gRun->options = *options;
    // The window is the page's canvas at its size on the page; SDL follows
    // its changes and the device pixel ratio (high-DPI).
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    ph::WindowSettings settings;
    settings.openGlEs = true;
    if (cssWidth >= 1 && cssHeight >= 1) {
        settings.width = static_cast<int>(cssWidth);
        settings.height = static_cast<int>(cssHeight);
    }
    try {
        gRun->window = std::make_unique<ph::Window>(settings);
    } catch (const std::exception& e) {
        Stop(std::string("cannot draw on this browser (WebGL 2 is needed): ") + e.what());
        return 1;
    }
    gRun->game = std::make_unique<ph::WindowedGame>(*gRun->window, gRun->options, nullptr);
    if (int status = gRun->game->Start()) {
        Stop(status == 2 ? "the screen '" + gRun->options.screen + "' cannot be opened"
                         : std::string("the renderer does not start"));
        return status;
    }
    EM_ASM({
        if (Module.paintedHerdStarted)
            Module.paintedHerdStarted();
    });
    // 0: at the browser's animation frame; true: main() ends here for good.
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}
