#pragma once
// GL tests: one hidden window (SDL's offscreen driver where there is no
// display) for the whole test program, a renderer, and frames drawn into an
// offscreen target and read back. Built with PH_GL_TEST_ES, the window's
// context is OpenGL ES 3.0 and the shaders are compiled as GLSL ES 3.00.

#include "backend/gl/GlRenderer.h"
#include "backend/gl/RenderTarget.h"
#include "backend/sdl/Window.h"
#include "platform/core/Engine.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <memory>

#ifndef PH_FONT_FILE
#define PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace ph::test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Pixel colours compare with a tolerance of a few steps (rasteriser rounding).
inline bool Near(const Rgba& c, int r, int g, int b, int tolerance = 4) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

class GlTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (!window_) {
            WindowSettings settings;
            settings.hidden = true;
            settings.width = kWidth;
            settings.height = kHeight;
#ifdef PH_GL_TEST_ES
            settings.openGlEs = true; // the same checks on OpenGL ES 3.0, as in a browser
#endif
            window_ = new Window(settings);
        }
    }

protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 400;

    GlTest() {
        harness.engine.screenSize = Vec2(kWidth, kHeight);
        renderer = std::make_unique<GlRenderer>(PH_FONT_FILE);
    }

    // Draws the engine's current state and reads it back.
    void Draw() {
        target.Resize(kWidth, kHeight);
        renderer->Draw(harness.engine, target.framebuffer(), kWidth, kHeight);
        pixels_ = target.ReadPixels();
    }
    // Draws with `draw` into the target, cleared to black, and reads it back.
    template <typename DrawFn> void DrawInto(DrawFn draw) {
        target.Resize(kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        pixels_ = target.ReadPixels();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The last frame read back: RGBA rows from the top.
    const std::vector<std::uint8_t>& pixels() const {
        return pixels_;
    }
    // The pixel at engine screen coordinates (origin lower-left).
    Rgba At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }
    // Pixels inside the box that differ from `background`.
    int CountDifferent(int x0, int y0, int x1, int y1, Rgba background) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += Near(At(x, y), background.r, background.g, background.b, 8) ? 0 : 1;
            }
        }
        return count;
    }

    Harness harness;
    std::unique_ptr<GlRenderer> renderer;
    RenderTarget target;

private:
    // Lives for the whole process: SDL and the GL context go with it.
    static inline Window* window_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

} // namespace ph::test
