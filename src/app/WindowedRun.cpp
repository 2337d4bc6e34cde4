#include "app/WindowedRun.h"

#include "app/Launcher.h"
#include "app/RunScript.h"
#include "app/TouchRecording.h"
#include "backend/AudioDevice.h"
#include "backend/FrameStats.h"
#include "backend/GlRenderer.h"
#include "backend/ImGuiSetup.h"
#include "backend/InputFeed.h"
#include "backend/PortraitArea.h"
#include "backend/RenderTarget.h"
#include "backend/Screenshot.h"
#include "backend/Window.h"
#include "backend/WindowImmediateGui.h"
#include "platform/EngineTypes.h"
#include "platform/audio/AudioOutput.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifndef PH_FONT_FILE
#define PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

// Sanitizer builds: what the system libraries behind a real window keep at exit
// (D-Bus, which SDL uses on X11 and Wayland) is theirs, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace ph {

namespace {

constexpr float kFixedFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f; // a stall is not a leap in game time
constexpr int kDefaultOffscreenFrames = 600;

bool EnvFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

// Puts the audio output back to the headless recorder when the run ends.
struct AudioOutputScope {
    explicit AudioOutputScope(AudioOutput* output) { AudioOutput::Set(output); }
    ~AudioOutputScope() { AudioOutput::Set(nullptr); }
    AudioOutputScope(const AudioOutputScope&) = delete;
    AudioOutputScope& operator=(const AudioOutputScope&) = delete;
};

int RunFrames(Window* window, const RunOptions& options, const TouchRecording* replay);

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
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open a window: %s\n", e.what());
        SDL_Quit();
        return 1;
    }
    if (replay && !settings.hidden) {
        window->SetDrawableSize(static_cast<int>(replay->screenSize.x),
                                static_cast<int>(replay->screenSize.y));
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

namespace {

int RunFrames(Window* window, const RunOptions& options, const TouchRecording* replay) {
    const bool offscreen = !options.screenshot.empty();
    const bool measure = EnvFlag("PAINTEDHERD_FRAME_STATS");
    // Runs that must repeat exactly step 1/60 s a frame, as headless runs do;
    // a person's run follows the clock.
    const bool fixedSteps = offscreen || options.autoplay || replay || !options.record.empty();

    // Nobody watches the adverts of an offscreen or autoplayed run.
    Launcher::AdNetworkScope ads =
        Launcher::StartAdNetwork(options, fixedSteps, offscreen || options.autoplay || replay);
    AudioDevice audio(offscreen || EnvFlag("PAINTEDHERD_SILENT"));
    AudioOutputScope audioScope(&audio);

    std::unique_ptr<ImGuiSetup> imgui;
    std::unique_ptr<GlRenderer> renderer;
    try {
        imgui = std::make_unique<ImGuiSetup>(window->handle(), window->context(), PH_FONT_FILE);
        renderer = std::make_unique<GlRenderer>(PH_FONT_FILE);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: the renderer does not start: %s\n", e.what());
        return 1;
    }
    WindowImmediateGui gui(*imgui);
    RenderTarget target;

    Engine engine;

    AddEnginePasses(engine);
    engine.SetGui(&gui);
    InputFeed feed(engine.input);
    int drawableWidth = 0, drawableHeight = 0;
    PortraitArea game;
    auto updateViewport = [&] {
        int windowWidth = 0, windowHeight = 0;
        window->windowSize(windowWidth, windowHeight);
        window->drawableSize(drawableWidth, drawableHeight);
        // Offscreen frames are the drawable exactly (screenshots, replays).
        game = offscreen ? PortraitArea{0, drawableWidth, drawableHeight}
                         : PortraitArea::Of(drawableWidth, drawableHeight);
        feed.SetViewport(windowWidth, windowHeight, drawableWidth, drawableHeight, game.x);
        engine.screenSize = Vec2(game.width, game.height);
        if (offscreen) {
            target.Resize(drawableWidth, drawableHeight);
        }
    };
    try {
        updateViewport();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: %s\n", e.what());
        return 1;
    }
    Log::Info("window: " + std::to_string(drawableWidth) + " x " + std::to_string(drawableHeight) +
              " pixels (SDL video " + window->videoDriver() +
              (offscreen ? ", drawn offscreen"
                         : ", " + std::to_string(window->samples()) + "x multisampling") +
              "), OpenGL: " + window->glRenderer() + ", sound: " + audio.description());
    if (replay && engine.screenSize != replay->screenSize) {
        Log::Warning("replay: recorded on a " + std::to_string(int(replay->screenSize.x)) + " x " +
                     std::to_string(int(replay->screenSize.y)) + " screen, shown on " +
                     std::to_string(drawableWidth) + " x " + std::to_string(drawableHeight) +
                     ": touches land elsewhere");
    }

    if (!Launcher::OpenFirstScreen(engine, options.screen)) {
        return 2;
    }

    RunScript driver(engine, options, replay);
    const int frames = driver.FrameLimit(offscreen ? kDefaultOffscreenFrames : -1);
    FrameStats stats;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    bool running = true;
    for (int frame = 1; running && (frames < 0 || frame <= frames) && !driver.Finished(); ++frame) {
        Clock::time_point frameStart = Clock::now();
        // [SECTION] Events
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            imgui->Handle(event);
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    updateViewport();
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    feed.ReleaseAll();
                } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    running = false;
                }
            } else {
                feed.Handle(event);
            }
        }
        if (!running) {
            break;
        }

        // [SECTION] Step (as the headless runner: replay, presses, autoplay, recording)
        feed.Tick();
        driver.BeforeFrame(frame);
        Clock::time_point now = Clock::now();
        float seconds = std::chrono::duration<float>(now - last).count();
        last = now;
        if (fixedSteps) {
            seconds = kFixedFrameSeconds;
        } else if (seconds > kLongestFrameSeconds) {
            seconds = kLongestFrameSeconds;
        }
        engine.Step(seconds);
        driver.AfterFrame();

        // [SECTION] Draw
        GLuint framebuffer = offscreen ? target.framebuffer() : 0;
        renderer->Draw(engine, framebuffer, game.width, game.height, game.x, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        imgui->Render();
        if (measure) {
            glFinish();
            stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        }
        if (!offscreen) {
            window->Swap();
            if (!window->vsync()) {
                // No refresh to wait for: hold the pace of a 60 Hz display.
                double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
                if (spent < kFixedFrameSeconds) {
                    SDL_Delay(static_cast<Uint32>((kFixedFrameSeconds - spent) * 1000.0));
                }
            }
        }
    }

    int status = 0;
    if (offscreen) {
        try {
            Screenshot::WritePng(options.screenshot, target.width(), target.height(),
                                 target.ReadPixels());
            Log::Info("screenshot: " + options.screenshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            status = 1;
        }
    }
    if (measure) {
        std::fprintf(stderr, "paintedherd: %s, %zu triangles in the last frame\n",
                     stats.Summary().c_str(), renderer->world().trianglesDrawn());
    }
    int driverStatus = driver.Finish();
    return status != 0 ? status : driverStatus;
}

} // namespace

} // namespace ph
