#include "backend/sdl/ImGuiSetup.h"

#include "backend/gl/GlProgram.h"

#include "platform/base/Log.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>
#include <stdexcept>

namespace ph {

ImGuiSetup::ImGuiSetup(SDL_Window* window, SDL_GLContext context, const std::string& fontFile) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini in the working directory
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    // The font is rasterised at the drawable's pixel density and scaled back to points.
    int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    fontScale_ = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    if (fontScale_ < 1.0f) {
        fontScale_ = 1.0f;
    }
    // The font (megabytes of glyphs) is read at the first frame of the GUI,
    // the console's, not here: most runs never show it.
    std::error_code ec;
    fontLoaded_ = std::filesystem::is_regular_file(fontFile, ec);
    if (fontLoaded_) {
        fontFile_ = fontFile;
    } else {
        AddDefaultFont(fontFile);
    }
    io.FontGlobalScale = 1.0f / fontScale_;

    if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
        ImGui::DestroyContext();
        throw std::runtime_error("ImGui: the SDL2 backend does not start");
    }
    if (!ImGui_ImplOpenGL3_Init(GlProgram::dialect() == GlslDialect::Es300 ? "#version 300 es"
                                                                           : "#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw std::runtime_error("ImGui: the OpenGL3 backend does not start");
    }
}

void ImGuiSetup::AddDefaultFont(const std::string& fontFile) {
    Log::Warning("console font '" + fontFile +
                 "' not found (fonts-wqy-microhei); Chinese captions show as '?'");
    ImFontConfig config;
    config.SizePixels = kFontPoints * fontScale_;
    ImGui::GetIO().Fonts->AddFontDefault(&config);
}

ImGuiSetup::~ImGuiSetup() {
    if (inFrame_) {
        ImGui::EndFrame();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiSetup::Handle(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiSetup::BeginFrame() {
    if (inFrame_) {
        return;
    }
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    if (!fontFile_.empty()) {
        std::string file = std::move(fontFile_);
        fontFile_.clear();
        if (!fonts.AddFontFromFileTTF(file.c_str(), kFontPoints * fontScale_, nullptr,
                                      fonts.GetGlyphRangesChineseSimplifiedCommon())) {
            fontLoaded_ = false;
            AddDefaultFont(file);
        }
    }
    bool firstFrame = !fonts.IsBuilt();
    ImGui_ImplOpenGL3_NewFrame(); // the first one builds the atlas and makes its texture
    if (firstFrame) {
        // The atlas is in its texture: its pixels and the font's bytes are
        // not needed on this side any more.
        fonts.ClearTexData();
        fonts.ClearInputData();
    }
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    inFrame_ = true;
}

void ImGuiSetup::EndFrame() {
    if (!inFrame_) {
        return;
    }
    ImGui::Render();
    inFrame_ = false;
    hasDrawData_ = true;
}

void ImGuiSetup::Render() {
    if (!hasDrawData_) {
        return;
    }
    hasDrawData_ = false;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace ph
