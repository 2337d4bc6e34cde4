/*
 * Opens an SDL window with an OpenGL context and checks that the context is the kind asked for.
 * The constructor chooses the video driver and calls Open; a hidden window that fails may get a
 * second try on the offscreen driver. Open's order matters: hints come before video starts,
 * attributes before the window is made, and the version check after the context is current. Close
 * undoes whatever part of this was reached, so it serves both a failed try and the destructor.
 */
#include "backend/sdl/Window.h"

#include "backend/gl/GlProgram.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <stdexcept>

namespace ph {

namespace {

std::string SdlError(const std::string& what) {
    return what + ": " + SDL_GetError();
}

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

const char* ApiName(const WindowSettings& settings) {
    return settings.openGlEs ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

} // namespace

// [SECTION] Opening and closing

bool Window::NoDisplay() {
    // Either variable is enough to count as a display; whether a server answers there shows only
    // when Open tries it.
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

Window::Window(const WindowSettings& settings) {
    // Offscreen runs need no display: without one, or when the display cannot
    // give a context, SDL's offscreen driver (EGL on Mesa) does.
    bool forceOffscreen = settings.hidden && NoDisplay() && !EnvSet("SDL_VIDEODRIVER");
    if (forceOffscreen) {
        // Must be set before Open starts SDL's video, which is when the driver is chosen. A driver
        // named in SDL_VIDEODRIVER is left to stand.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    try {
        Open(settings);
    } catch (const std::exception&) {
        // Open may have stopped halfway with video running. It has to be shut down here, since
        // another driver is picked only when video starts anew, and since the destructor does not
        // run for an object whose constructor throws.
        Close();
        // No second try for a shown window, when the offscreen driver has just failed, or when the
        // environment names a driver.
        if (!settings.hidden || forceOffscreen || EnvSet("SDL_VIDEODRIVER")) {
            throw;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        Open(settings);
    }
}

Window::~Window() {
    Close();
}

void Window::Open(const WindowSettings& settings) {
    // Touches arrive as touches; SDL's mouse events made from them are skipped by
    // the input feed, and the mouse makes no touches of its own.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(SdlError("cannot start SDL video"));
    }
    // Set straight after the start succeeds, so that Close ends video exactly when this object
    // started it, even if a later step throws.
    videoInitialised_ = true;
    std::string driver = videoDriver();
    // These drivers show nothing on a screen: fine for a hidden run, but a shown window would seem
    // to open and never appear.
    if (!settings.hidden && (driver == "offscreen" || driver == "dummy")) {
        throw std::runtime_error("no display to open a window on (SDL video driver '" + driver +
                                 "'); set DISPLAY, or run with --headless or --screenshot");
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, settings.openGlEs
                                                         ? SDL_GL_CONTEXT_PROFILE_ES
                                                         : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings.openGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // A shown window asks for 4x multisampling (smooth model edges) and does
    // without where the display has none; offscreen frames never use it.
    for (int samples : {settings.hidden ? 0 : kSamples, 0}) {
        // The sample count is part of the pixel format chosen with the window, so each try needs a
        // new window and not just a new context. A shown window tries 4, then 0; a hidden one
        // stops after its first round, as samples is 0 already.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_ || samples == 0) {
            break;
        }
        SDL_DestroyWindow(window_);
        // Cleared so that neither the checks below nor Close meet the destroyed window if the next
        // try fails.
        window_ = nullptr;
    }
    if (!window_) {
        throw std::runtime_error(SdlError("cannot open a window (" + driver + ")"));
    }
    if (!context_) {
        throw std::runtime_error(SdlError(std::string("cannot make an ") + ApiName(settings) +
                                          " context (" + driver + ")"));
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        throw std::runtime_error(SdlError("cannot use the OpenGL context"));
    }
    // The first test is true when the kind is wrong: desktop GL where ES was asked for, or the
    // reverse. epoxy gives the version as 10 × major + minor, so 33 stands for 3.3, and it reads
    // the current context, hence the place after SDL_GL_MakeCurrent.
    if (epoxy_is_desktop_gl() == settings.openGlEs ||
        epoxy_gl_version() < (settings.openGlEs ? 30 : 33)) {
        throw std::runtime_error(std::string(ApiName(settings)) +
                                 " is needed; the context offers " +
                                 (epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") +
                                 std::to_string(epoxy_gl_version() / 10) + "." +
                                 std::to_string(epoxy_gl_version() % 10));
    }
    GlProgram::SetDialect(settings.openGlEs ? GlslDialect::Es300 : GlslDialect::Core330);
    // Offscreen runs render as fast as they can; a missing vsync is no error.
    vsync_ = settings.vsync && !settings.hidden && SDL_GL_SetSwapInterval(1) == 0 &&
             SDL_GL_GetSwapInterval() != 0;
    // The interval is read back above because a driver may accept the call and still not wait.
    // Without a confirmed vsync, 0 is set outright rather than leaving the driver's default.
    if (!vsync_) {
        SDL_GL_SetSwapInterval(0);
    }
}

// Goes from the context to the window to video, each depending on the next. Every step is guarded
// and resets its member, so a partly opened window and a repeated call both work.
void Window::Close() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInitialised_ = false;
    }
}

// [SECTION] Sizes, the context and the frame

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::windowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

std::string Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL returns null while no video driver is running, which std::string cannot be built from.
    return name ? name : "";
}

// Asks the current context, so this window's must be current; a string GL does not give shows as
// "?".
std::string Window::glRenderer() const {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    return std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + ", " +
           (version ? reinterpret_cast<const char*>(version) : "?");
}

void Window::SetDrawableSize(int width, int height) {
    int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    windowSize(windowWidth, windowHeight);
    drawableSize(drawableWidth, drawableHeight);
    // Points per pixel at the present display scale: a 540-point window with a 1080-pixel drawable
    // gives 0.5, so a width of 1000 pixels asks for 500 points. Adding 0.5 below rounds to the
    // nearest point.
    float scaleX = drawableWidth > 0 ? static_cast<float>(windowWidth) / drawableWidth : 1.0f;
    float scaleY = drawableHeight > 0 ? static_cast<float>(windowHeight) / drawableHeight : 1.0f;
    SDL_SetWindowSize(window_, static_cast<int>(width * scaleX + 0.5f),
                      static_cast<int>(height * scaleY + 0.5f));
}

// Reads what the current context really got, which may differ from kSamples, for instance after
// the fallback to none.
int Window::samples() const {
    int buffers = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    return buffers > 0 ? samples : 0;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace ph
