#pragma once
// An offscreen framebuffer (RGBA8 colour, 24-bit depth, 8-bit stencil) that
// frames are drawn into when there is nothing to show them on, and read back
// from for screenshots.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace ph {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // (Re)creates the buffers when the size changed. Throws std::runtime_error
    // when the driver rejects the framebuffer.
    void Resize(int width, int height);
    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The colour buffer as RGBA8, rows from the top down (as image files store them).
    std::vector<std::uint8_t> ReadPixels() const;

private:
    void Release();

    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depthStencil_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace ph
