#include "app/WindowedRun.h"

#include "app/ScenePictures.h"
#include "app/TouchRecording.h"
#include "app/WindowedGame.h"
#include "backend/sdl/Window.h"
#include "importing/ImportedScenes.h"

#include <cstdio>
#include <memory>
#include <optional>

// Sanitizer builds: what the system libraries behind a real window keep at exit
// (D-Bus, which SDL uses on X11 and Wayland) is theirs, not a leak of ours;
// so is the shader state Mesa's software rasteriser loses (tools/lsan.supp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace ph {

namespace {

int RunFrames(Window* window, const RunOptions& options, const TouchRecording* replay) {
    WindowedGame game(*window, options, replay);
    if (int status = game.Start()) {
        return status;
    }
    while (game.Frame()) {
    }
    return game.Finish();
}

} // namespace

int RunInWindow(const RunOptions& options) {
    std::optional<TouchRecording> replay;
    if (!options.replay.empty()) {
        try {
            replay = TouchRecording::Load(options.replay);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            return 1;
        }
    }
    WindowSettings settings;
    settings.hidden = !options.screenshot.empty();
    if (replay && settings.hidden) {
        // Offscreen the drawable is the window: the recorded screen exactly.
        settings.width = static_cast<int>(replay->screenSize.x);
        settings.height = static_cast<int>(replay->screenSize.y);
    }
    if (options.windowWidth > 0 && settings.hidden) {
        // --window names the drawable; offscreen it is the window.
        settings.width = options.windowWidth;
        settings.height = options.windowHeight;
    }
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open a window: %s\n", e.what());
        SDL_Quit();
        return 1;
    }
    if (options.windowWidth > 0 && !settings.hidden) {
        window->SetDrawableSize(options.windowWidth, options.windowHeight);
    } else if (replay && !settings.hidden) {
        window->SetDrawableSize(static_cast<int>(replay->screenSize.x),
                                static_cast<int>(replay->screenSize.y));
    }
    // Gallery pictures, with the window's context, of a model imported by this
    // run and of any imported earlier without them (headless, or dropped on a
    // running window): drawn once, before the first frame shows the tiles.
    for (const ImportedScenes::Entry& entry : ImportedScenes::List()) {
        if (!ScenePictures::HasImported(entry.name)) {
            ScenePictures::DrawImported(entry.name);
        }
    }
    int status = RunFrames(window.get(), options, replay ? &*replay : nullptr);
    // Mesa does not free all of its driver when a context is destroyed; the
    // process is ending, so the hidden window and its context are left for the
    // exit to reclaim (everything of ours on the GL side is gone by now).
    SDL_HideWindow(window->handle());
    static Window* const leftToExit = window.release();
    (void)leftToExit;
    return status;
}

} // namespace ph
