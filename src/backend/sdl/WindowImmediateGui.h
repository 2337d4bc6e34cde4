#pragma once
// The immediate-mode GUI of windowed runs, drawn with Dear ImGui: buttons are
// ImGui buttons, labels ImGui text, top to bottom in one window over the
// screen. Like the headless GUI it also takes queued presses (Launcher::Press,
// --press) and keeps what the last pass drew.

#include "backend/sdl/ImGuiSetup.h"
#include "platform/core/ImmediateGui.h"

namespace ph {

class WindowImmediateGui : public HeadlessGui {
public:
    explicit WindowImmediateGui(ImGuiSetup& layer) : layer_(layer) {}

    void BeginPass() override;
    void EndPass() override;
    bool Button(const std::string& caption) override;
    void Label(const std::string& text) override;

private:
    // Opens the frame and the console window at the first widget of a pass.
    void EnsureWindow();

    ImGuiSetup& layer_;
    bool windowOpen_ = false;
};

} // namespace ph
