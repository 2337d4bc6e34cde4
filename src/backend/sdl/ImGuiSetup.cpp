#include "backend/sdl/ImGuiSetup.h"

#include "backend/gl/GlProgram.h"

#include "platform/base/Log.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The font file is mapped, not read: the atlas is built from it only at
    // the first frame of the GUI (the console), and the megabytes of glyphs
    // it holds are the file's pages, read as the atlas needs them.
    int fd = ::open(fontFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size < (1ll << 30)) {
        void* map =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            font_ = map;
            fontBytes_ = static_cast<std::size_t>(st.st_size);
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (font_) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false; // the mapping is ours, read only
        ImFont* font = io.Fonts->AddFontFromMemoryTTF(
            font_, static_cast<int>(fontBytes_), kFontPoints * fontScale_, &config,
            io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
        fontLoaded_ = font != nullptr;
    }
    if (!fontLoaded_) {
        Log::Warning("console font '" + fontFile +
                     "' not found (fonts-wqy-microhei); Chinese captions show as '?'");
        ImFontConfig config;
        config.SizePixels = kFontPoints * fontScale_;
        io.Fonts->AddFontDefault(&config);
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

ImGuiSetup::~ImGuiSetup() {
    if (inFrame_) {
        ImGui::EndFrame();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    UnmapFont();
}

void ImGuiSetup::UnmapFont() {
    if (font_) {
        ::munmap(font_, fontBytes_);
        font_ = nullptr;
    }
}

void ImGuiSetup::Handle(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
}

void ImGuiSetup::BeginFrame() {
    if (inFrame_) {
        return;
    }
    ImGui_ImplOpenGL3_NewFrame();
    if (!atlasUploaded_) {
        // The atlas is in the GL texture now: its pixels and the font's
        // bytes are not needed on this side any more.
        atlasUploaded_ = true;
        ImGui::GetIO().Fonts->ClearTexData();
        ImGui::GetIO().Fonts->ClearInputData();
        UnmapFont();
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
