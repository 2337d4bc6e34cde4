/*
 * Passes each button and label both to the HeadlessGui base and to an ImGui window that fills the
 * viewport's work area. The first of them in a pass opens the frame and window, and EndPass closes
 * both, so a pass without widgets starts no frame.
 */
#include "backend/sdl/WindowImmediateGui.h"

#include <imgui.h>

#include <cfloat>

namespace ph {

void WindowImmediateGui::BeginPass() {
    HeadlessGui::BeginPass();
    windowOpen_ = false;
}

void WindowImmediateGui::EnsureWindow() {
    if (windowOpen_) {
        return;
    }
    layer_.BeginFrame();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::Begin("##gui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    windowOpen_ = true;
}

void WindowImmediateGui::EndPass() {
    if (windowOpen_) {
        // The window must be closed before the frame ends, as ImGui pairs every Begin with an End.
        ImGui::End();
        windowOpen_ = false;
        layer_.EndFrame();
    }
    HeadlessGui::EndPass();
}

bool WindowImmediateGui::Button(const std::string& caption) {
    EnsureWindow();
    // Queued presses first (they are consumed even when the real button is clicked too).
    bool queued = HeadlessGui::Button(caption);
    // Called outside the || below, so the button is drawn even when a queued press already counts.
    bool clicked = ImGui::Button(caption.c_str(), ImVec2(-FLT_MIN, 0));
    return queued || clicked;
}

void WindowImmediateGui::Label(const std::string& text) {
    EnsureWindow();
    HeadlessGui::Label(text);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
}

} // namespace ph
