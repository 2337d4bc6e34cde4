/*
 * Runs the game in an SDL window, or offscreen when a screenshot is asked for, and returns the
 * exit status. RunInWindow sets up window, sound, GUI, renderer and engine in that order, then
 * loops: events feed the input, one scripted button press is made, the engine steps, and the frame
 * is drawn with the GUI on top. Afterwards it writes the screenshot, the statistics and the GUI's
 * labels. The locals borrow from one another and are destroyed in reverse, so the order of their
 * declarations matters.
 */
#include "backend/WindowRun.h"

#include "app/Runner.h"
#include "backend/AudioDevice.h"
#include "backend/FrameStats.h"
#include "backend/GlRenderer.h"
#include "backend/ImGuiGui.h"
#include "backend/ImGuiLayer.h"
#include "backend/InputFeed.h"
#include "backend/RenderTarget.h"
#include "backend/Screenshot.h"
#include "backend/Window.h"
#include "platform/AudioOutput.h"
#include "platform/Debug.h"
#include "platform/Engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>

#ifndef PH_FONT_FILE
#define PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace ph {

namespace {

constexpr float kFixedFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f; // a stall is not a leap in game time
constexpr int kDefaultOffscreenFrames = 600;

// Unset, empty and exactly "0" mean off; any other value, even "no", means on.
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

// Declared first in RunInWindow and so destroyed last: SDL shuts down after the window and all
// that uses it are gone, on every return path.
struct SdlScope {
    ~SdlScope() { SDL_Quit(); }
};

} // namespace

int RunInWindow(const RunOptions& options) {
    SdlScope sdl;
    const bool offscreen = !options.screenshot.empty();
    const bool measure = EnvFlag("PAINTEDHERD_FRAME_STATS");

    WindowSettings settings;
    settings.hidden = offscreen;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open a window: %s\n", e.what());
        return 1;
    }

    AudioDevice audio(offscreen || EnvFlag("PAINTEDHERD_SILENT"));
    // Declared after the device, so the output is reset before the device is destroyed.
    AudioOutputScope audioScope(&audio);

    // Declared after the window, so both are destroyed while its GL context still exists.
    std::unique_ptr<ImGuiLayer> imgui;
    std::unique_ptr<GlRenderer> renderer;
    try {
        imgui = std::make_unique<ImGuiLayer>(window->handle(), window->context(), PH_FONT_FILE);
        renderer = std::make_unique<GlRenderer>(PH_FONT_FILE);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: the renderer does not start: %s\n", e.what());
        return 1;
    }
    ImGuiGui gui(*imgui);
    RenderTarget target;

    // The engine is given a pointer to gui, and the feed works on the engine's input; each is
    // declared after what it uses.
    Engine engine;
    engine.SetGui(&gui);
    InputFeed feed(engine.input);
    int drawableWidth = 0, drawableHeight = 0;
    auto updateViewport = [&] {
        int windowWidth = 0, windowHeight = 0;
        window->windowSize(windowWidth, windowHeight);
        // On a high-density display the drawable has more pixels than the window has units, say
        // 1600 against 800. The feed gets both sizes; the engine and the offscreen target use the
        // drawable's.
        window->drawableSize(drawableWidth, drawableHeight);
        feed.SetViewport(windowWidth, windowHeight, drawableWidth, drawableHeight);
        engine.screenSize = Vec2(drawableWidth, drawableHeight);
        if (offscreen) {
            target.Resize(drawableWidth, drawableHeight);
        }
    };
    try {
        // Must come before the first screen opens, so that the engine already knows its screen
        // size.
        updateViewport();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: %s\n", e.what());
        return 1;
    }
    Debug::Log("window: " + std::to_string(drawableWidth) + " x " +
               std::to_string(drawableHeight) + " pixels (SDL video " + window->videoDriver() +
               (offscreen ? ", drawn offscreen" : "") + "), OpenGL: " + window->glRenderer() +
               ", sound: " + audio.description());

    try {
        engine.OpenScreen(options.screen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open screen '%s': %s\n", options.screen.c_str(),
                     e.what());
        return 2;
    }

    // A negative options.frames means no limit was given: offscreen runs then stop after 600
    // frames, and windowed ones go on until closed. 0 draws no frame.
    const int frames = options.frames >= 0 ? options.frames
                                           : (offscreen ? kDefaultOffscreenFrames : -1);
    std::deque<std::string> presses(options.presses.begin(), options.presses.end());
    FrameStats stats;
    using Clock = std::chrono::steady_clock;
    // Taken after the screen is opened, so its loading time does not count towards the first step.
    Clock::time_point last = Clock::now();
    bool running = true;
    for (int frame = 1; running && (frames < 0 || frame <= frames); ++frame) {
        Clock::time_point frameStart = Clock::now();
        // [SECTION] Events
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The GUI sees each event first, but does not keep it from the handling below.
            imgui->Handle(event);
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    updateViewport();
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // The release of a key or button may go to another window once the focus is
                    // lost, which would leave it held here.
                    feed.ReleaseAll();
                } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    running = false;
                }
            } else {
                feed.Handle(event);
            }
        }
        // Closing skips the rest of this frame: nothing more is stepped or drawn.
        if (!running) {
            break;
        }
        feed.Tick();

        // [SECTION] Presses (as in the headless runner: one a frame from frame 2)
        if (frame >= 2 && !presses.empty()) {
            // A press that finds no button is reported and dropped, not tried again. Three presses
            // take frames 2, 3 and 4.
            if (!Runner::Press(engine, presses.front())) {
                Debug::LogWarning("--press " + presses.front() + ": no such button");
            }
            presses.pop_front();
        }

        // [SECTION] Step and draw
        Clock::time_point now = Clock::now();
        float seconds = std::chrono::duration<float>(now - last).count();
        last = now;
        if (offscreen) {
            // A fixed step makes game time independent of drawing speed: 600 frames are 10
            // seconds.
            seconds = kFixedFrameSeconds;
        } else if (seconds > kLongestFrameSeconds) {
            // After a stall of 2.5 seconds the game moves on by 0.1.
            seconds = kLongestFrameSeconds;
        }
        engine.Step(seconds);

        GLuint framebuffer = offscreen ? target.framebuffer() : 0;
        renderer->Draw(engine, framebuffer, drawableWidth, drawableHeight);
        // Bound again so that the GUI lands on the same target, whatever the renderer left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        imgui->Render();
        if (measure) {
            // Waits for the GPU, so that the time covers the drawing itself and not just the
            // issuing of commands. It is taken before Swap, which may wait for the display.
            glFinish();
            stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        }
        if (!offscreen) {
            window->Swap();
        }
    }
    // Presses left when the run ended early: with a limit of 3 frames, the third is reported here.
    for (const std::string& press : presses) {
        Debug::LogWarning("--press " + press + ": not reached");
    }

    int status = 0;
    if (offscreen) {
        try {
            // The target still holds the last frame drawn, with the GUI on it.
            Screenshot::WritePng(options.screenshot, target.width(), target.height(),
                                 target.ReadPixels());
            Debug::Log("screenshot: " + options.screenshot);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            // A failed screenshot changes the status but does not stop the statistics and labels
            // from being written.
            status = 1;
        }
    }
    if (measure) {
        std::fprintf(stderr, "paintedherd: %s, %zu triangles in the last frame\n",
                     stats.Summary().c_str(), renderer->world().trianglesDrawn());
    }
    // Labels go to standard output, apart from the errors and statistics on standard error.
    for (const std::string& label : gui.labels()) {
        std::cout << label << "\n";
    }
    std::cout.flush();
    return status;
}

} // namespace ph
