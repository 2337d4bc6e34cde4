#pragma once
// The SDL2 window with its OpenGL 3.3 core context (or OpenGL ES 3.0, the
// browser's WebGL 2, when asked; the shaders' dialect follows the context). Portrait 540 × 960
// points by default, resizable and high-DPI aware: drawableSize() is in pixels, which is what the
// engine's screen size and the renderer use.
//
// A hidden window serves offscreen runs (screenshots). Where no display is set
// (no DISPLAY nor WAYLAND_DISPLAY) SDL's offscreen video driver is used, which
// makes an EGL context on Mesa without any X server.

#include <SDL2/SDL.h>

#include <string>

namespace ph {

struct WindowSettings {
    std::string title = "Painted Herd";
    int width = 540;       // = 540 points
    int height = 960;      // = 960 points
    bool hidden = false;   // = false; true for offscreen runs
    bool vsync = true;     // = true
    bool openGlEs = false; // = false: OpenGL 3.3 core; true: OpenGL ES 3.0 (as WebGL 2)
};

class Window {
public:
    // Opens the window and makes its GL context current. Throws
    // std::runtime_error with SDL's message when either cannot be made.
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    SDL_GLContext context() const { return context_; }
    // Size of the GL drawable in pixels (window size × display scale).
    void drawableSize(int& width, int& height) const;
    // Size of the window in points (what mouse events report).
    void windowSize(int& width, int& height) const;
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string videoDriver() const;
    std::string glRenderer() const;
    void Swap();
    // Whether swaps wait for the display's refresh.
    bool vsync() const { return vsync_; }
    // Multisamples of the window's framebuffer (0: none).
    int samples() const;
    // Resizes the window so that its drawable gets this size in pixels (as far
    // as the display allows).
    void SetDrawableSize(int width, int height);

    static constexpr int kSamples = 4; // multisampling of a shown window

    // Whether SDL finds no display to open windows on.
    static bool NoDisplay();

private:
    void Open(const WindowSettings& settings);
    void Close();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoInitialised_ = false;
    bool vsync_ = false;
};

} // namespace ph
