#include "app/WindowedGame.h"

#include "app/Launcher.h"
#include "app/RunScript.h"
#include "app/TouchRecording.h"
#include "backend/audio/AudioDevice.h"
#include "backend/gl/GlRenderer.h"
#include "backend/gl/RenderTarget.h"
#include "backend/gl/Screenshot.h"
#include "backend/sdl/FrameStats.h"
#include "backend/sdl/GameArea.h"
#include "backend/sdl/ImGuiSetup.h"
#include "backend/sdl/InputFeed.h"
#include "backend/sdl/Window.h"
#include "backend/sdl/WindowImmediateGui.h"
#include "platform/EngineTypes.h"
#include "platform/audio/AudioOutput.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#ifndef PH_FONT_FILE
#define PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace ph {

namespace {

constexpr float kFixedFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f; // a stall is not a leap in game time
constexpr int kDefaultOffscreenFrames = 600;
// Longest sleep of an idle window between engine frames: behaviours that watch
// for a change in their OnUpdate (a flag another thread set, a retry) see it
// this late at most.
constexpr double kIdleHeartbeatSeconds = 0.25;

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

using SteadyClock = std::chrono::steady_clock;

} // namespace

// Members in the order they are made (and destroyed in reverse).
struct WindowedGame::State {
    State(Window& w, const RunOptions& o, const TouchRecording* r)
        : window(w), options(o), replay(r), offscreen(!o.screenshot.empty()),
          measure(EnvFlag("PAINTEDHERD_FRAME_STATS")),
          // Runs that must repeat exactly step 1/60 s a frame, as headless runs
          // do; a person's run follows the clock.
          fixedSteps(offscreen || o.autoplay || o.playthrough > 0 || r || !o.record.empty()),
          // Nobody watches the adverts of an offscreen run or of one that
          // plays itself: the simulated viewer closes them.
          ads(Launcher::StartAdNetwork(o, fixedSteps,
                                       offscreen || o.autoplay || o.playthrough > 0 || r)),
          audio(offscreen || EnvFlag("PAINTEDHERD_SILENT")), audioScope(&audio) {}

    Window& window;
    const RunOptions& options;
    const TouchRecording* replay;
    const bool offscreen;
    const bool measure;
    const bool fixedSteps;
    Launcher::AdNetworkScope ads;
    AudioDevice audio;
    AudioOutputScope audioScope;
    std::unique_ptr<ImGuiSetup> imgui;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<WindowImmediateGui> gui;
    RenderTarget target;
    Engine engine;
    std::unique_ptr<InputFeed> feed;
    std::unique_ptr<RunScript> driver;
    int drawableWidth = 0;
    int drawableHeight = 0;
    GameArea game; // where the game sits in the drawable
    int frames = -1;
    int frame = 0;
    bool running = true;
    FrameStats stats;
    SteadyClock::time_point last;
    // A person's run (a shown window, the clock's time, no frame limit, no
    // presses, no frame statistics) keeps an unchanged picture instead of
    // drawing it again, and sleeps while nothing calls for a frame.
    bool idlePacing = false;
    bool idle = false; // the last frame changed nothing shown and nothing called for the next

    // Offscreen nothing waits for a frame to be shown, so the driver would
    // queue every frame's commands (and their memory) until the screenshot's
    // read-back. Waiting for the frame before last keeps at most two in flight.
    static constexpr int kFramesInFlight = 2;
    GLsync inFlight[kFramesInFlight] = {};
    int nextFence = 0;

    void BoundFramesInFlight() {
        GLsync& slot = inFlight[nextFence];
        if (slot) {
            glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            glDeleteSync(slot);
        }
        slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        nextFence = (nextFence + 1) % kFramesInFlight;
    }

    void ReleaseFences() {
        for (GLsync& fence : inFlight) {
            if (fence) {
                glDeleteSync(fence);
                fence = nullptr;
            }
        }
    }

    void UpdateViewport() {
        int windowWidth = 0, windowHeight = 0;
        window.windowSize(windowWidth, windowHeight);
        window.drawableSize(drawableWidth, drawableHeight);
        // Offscreen frames are the drawable exactly (screenshots, replays).
        game = GameArea::Of(drawableWidth, drawableHeight);
        feed->SetViewport(windowWidth, windowHeight, drawableWidth, drawableHeight, game.x);
        engine.screenSize = Vec2(game.width, game.height);
        if (offscreen) {
            target.Resize(drawableWidth, drawableHeight);
        }
    }
};

WindowedGame::WindowedGame(Window& window, const RunOptions& options, const TouchRecording* replay)
    : state_(std::make_unique<State>(window, options, replay)) {}

WindowedGame::~WindowedGame() = default;

Engine* WindowedGame::engine() {
    return state_->driver ? &state_->engine : nullptr;
}

int WindowedGame::Start() {
    State& s = *state_;
    try {
        s.imgui = std::make_unique<ImGuiSetup>(s.window.handle(), s.window.context(), PH_FONT_FILE);
        s.renderer = std::make_unique<GlRenderer>(PH_FONT_FILE);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: the renderer does not start: %s\n", e.what());
        return 1;
    }
    s.gui = std::make_unique<WindowImmediateGui>(*s.imgui);
    AddEnginePasses(s.engine);
    s.engine.SetGui(s.gui.get());
    s.feed = std::make_unique<InputFeed>(s.engine.input);
    try {
        s.UpdateViewport();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: %s\n", e.what());
        return 1;
    }
    Log::Info("window: " + std::to_string(s.drawableWidth) + " x " +
              std::to_string(s.drawableHeight) + " pixels (SDL video " + s.window.videoDriver() +
              (s.offscreen ? ", drawn offscreen"
                           : ", " + std::to_string(s.window.samples()) + "x multisampling") +
              "), OpenGL: " + s.window.glRenderer() + ", sound: " + s.audio.description());
    if (s.replay && s.engine.screenSize != s.replay->screenSize) {
        Log::Warning("replay: recorded on a " + std::to_string(int(s.replay->screenSize.x)) +
                     " x " + std::to_string(int(s.replay->screenSize.y)) + " screen, shown on " +
                     std::to_string(s.drawableWidth) + " x " + std::to_string(s.drawableHeight) +
                     ": touches land elsewhere");
    }

    if (!Launcher::OpenFirstScreen(s.engine, s.options.screen)) {
        return 2;
    }
    s.driver = std::make_unique<RunScript>(s.engine, s.options, s.replay);
    s.frames = s.driver->FrameLimit(s.offscreen ? kDefaultOffscreenFrames : -1);
    s.idlePacing =
        !s.offscreen && !s.fixedSteps && !s.measure && s.frames < 0 && s.options.presses.empty();
    if (s.idlePacing) {
        // Work handed to the frame thread (advert events) wakes a sleeping frame.
        s.engine.handOff.SetWake([] {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
    }
    s.last = SteadyClock::now();
    return 0;
}

bool WindowedGame::Frame(bool paced) {
    State& s = *state_;
    ++s.frame;
    if (!s.running || (s.frames >= 0 && s.frame > s.frames) || s.driver->Finished()) {
        s.running = false;
        return false;
    }
    // [SECTION] Sleep while idle: until input, work handed off, or the engine's next timer
    double slept = 0;
    if (s.idle && paced) {
        SteadyClock::time_point before = SteadyClock::now();
        double due = std::min<double>(s.engine.SecondsUntilFrameNeeded(), kIdleHeartbeatSeconds) -
                     std::chrono::duration<double>(before - s.last).count();
        if (due > 0) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(due * 1000.0)));
        }
        slept = std::chrono::duration<double>(SteadyClock::now() - before).count();
    }
    SteadyClock::time_point frameStart = SteadyClock::now();
    // [SECTION] Events
    bool events = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        events = true;
        s.imgui->Handle(event);
        if (event.type == SDL_QUIT) {
            s.running = false;
        } else if (event.type == SDL_WINDOWEVENT) {
            // Whatever happened to the window, the picture is drawn again.
            s.renderer->Invalidate();
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                s.UpdateViewport();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                s.feed->ReleaseAll();
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                s.running = false;
            }
        } else {
            s.feed->Handle(event);
        }
    }
    if (!s.running) {
        return false;
    }

    // [SECTION] Step (as the headless runner: replay, presses, autoplay, recording)
    Launcher::ImportDroppedFiles(s.engine);
    s.feed->Tick();
    s.driver->BeforeFrame(s.frame);
    SteadyClock::time_point now = SteadyClock::now();
    float seconds = std::chrono::duration<float>(now - s.last).count();
    s.last = now;
    if (s.fixedSteps) {
        seconds = kFixedFrameSeconds;
    } else if (seconds > slept + kLongestFrameSeconds) {
        // A sleep the engine asked for is game time; a stall beyond it is not.
        seconds = static_cast<float>(slept + kLongestFrameSeconds);
    }
    s.engine.Step(seconds);
    s.driver->AfterFrame();

    // [SECTION] Draw (an idle window keeps its picture when nothing shown changed)
    GLuint framebuffer = s.offscreen ? s.target.framebuffer() : 0;
    bool changed = s.renderer->Prepare(s.engine, s.game.width, s.game.height, s.game.x, 0);
    bool draw = !s.idlePacing || changed || s.imgui->hasDrawData();
    if (draw) {
        s.renderer->Submit(framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        s.imgui->Render();
    }
    s.idle = s.idlePacing && !draw && !events && s.engine.SecondsUntilFrameNeeded() > 0;
    if (s.measure) {
#ifdef __EMSCRIPTEN__
        // WebGL's finish does not wait for the drawing (the browser draws in
        // another process); a pixel read back does.
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
        glFinish();
#endif
        s.stats.Add(
            std::chrono::duration<double, std::milli>(SteadyClock::now() - frameStart).count());
    }
    if (s.offscreen) {
        s.BoundFramesInFlight();
    } else if (!draw) {
        // Nothing swapped to wait for: a frame that keeps its picture holds
        // the 60 Hz pace itself, woken early by input.
        double spent = std::chrono::duration<double>(SteadyClock::now() - frameStart).count();
        if (paced && !s.idle && spent < kFixedFrameSeconds) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>((kFixedFrameSeconds - spent) * 1000.0));
        }
    } else {
        s.window.Swap();
        if (paced && !s.window.vsync()) {
            // No refresh to wait for: hold the pace of a 60 Hz display.
            double spent = std::chrono::duration<double>(SteadyClock::now() - frameStart).count();
            if (spent < kFixedFrameSeconds) {
                SDL_Delay(static_cast<Uint32>((kFixedFrameSeconds - spent) * 1000.0));
            }
        }
    }
    return true;
}

int WindowedGame::Finish() {
    State& s = *state_;
    s.ReleaseFences();
    int status = 0;
    if (s.offscreen) {
        try {
            Screenshot::WritePng(s.options.screenshot, s.target.width(), s.target.height(),
                                 s.target.ReadPixels());
            Log::Info("screenshot: " + s.options.screenshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            status = 1;
        }
    }
    if (s.measure) {
        std::fprintf(stderr,
                     "paintedherd: %s, %zu triangles, %zu UI quads in the last frame covering "
                     "%.0f pixels, drawn with %zu 3D and %zu UI draw calls\n",
                     s.stats.Summary().c_str(), s.renderer->world().trianglesDrawn(),
                     s.renderer->ui().quadsDrawn(), s.renderer->ui().pixelsCovered(),
                     s.renderer->world().drawCalls(), s.renderer->ui().drawCalls());
    }
    int driverStatus = s.driver->Finish();
    return status != 0 ? status : driverStatus;
}

} // namespace ph
