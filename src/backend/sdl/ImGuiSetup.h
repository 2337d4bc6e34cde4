#pragma once
// Dear ImGui on the window: its context, Debian's SDL2 and OpenGL3 backends, and
// the wqy-microhei font with the common simplified Chinese glyphs (the
// database console's captions). Frames are started on demand, so screens that
// draw no immediate-mode GUI cost nothing.

#include <SDL2/SDL.h>

#include <string>

namespace ph {

class ImGuiSetup {
public:
    // Needs the window's GL context current. Throws std::runtime_error when a
    // backend cannot start.
    ImGuiSetup(SDL_Window* window, SDL_GLContext context, const std::string& fontFile);
    ~ImGuiSetup();
    ImGuiSetup(const ImGuiSetup&) = delete;
    ImGuiSetup& operator=(const ImGuiSetup&) = delete;

    // Feeds an SDL event to ImGui.
    void Handle(const SDL_Event& event);

    // Starts a frame unless one is under way.
    void BeginFrame();
    bool frameUnderWay() const { return inFrame_; }
    // Ends the frame under way (if any) and keeps its draw data for Render.
    void EndFrame();
    // Draws the last ended frame into the bound framebuffer; nothing when no
    // frame ended since the last call.
    void Render();
    // A frame ended since the last Render: Render will draw.
    bool hasDrawData() const { return hasDrawData_; }

    // The console font's file was found (its glyphs are read at the first frame).
    bool fontLoaded() const { return fontLoaded_; }
    static constexpr float kFontPoints = 20.0f; // = 20 points

private:
    void AddDefaultFont(const std::string& fontFile);

    std::string fontFile_; // the console font, until the first frame adds it
    bool inFrame_ = false;
    bool hasDrawData_ = false;
    bool fontLoaded_ = false;
    float fontScale_ = 1;
};

} // namespace ph
