/*
 * Owns a framebuffer with one renderbuffer for colour and one for depth and stencil, and reads the
 * colour back as an upright image. Resize keeps the objects while the size is unchanged and
 * otherwise replaces all three. A rebuild leaves framebuffer zero bound, so the target has to be
 * bound after Resize, not before.
 */
#include "backend/gl/RenderTarget.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace ph {

RenderTarget::~RenderTarget() {
    Release();
}

// Zero names mark the empty state, so a second call deletes nothing and the next Resize builds
// anew.
void RenderTarget::Release() {
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depthStencil_);
    }
    framebuffer_ = colour_ = depthStencil_ = 0;
    width_ = height_ = 0;
}

void RenderTarget::Resize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::runtime_error("render target of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    }
    if (framebuffer_ && width == width_ && height == height_) {
        return;
    }
    Release();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The size is recorded only once the framebuffer is known to be complete; on failure the
    // object is empty again before the exception leaves.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        throw std::runtime_error("offscreen framebuffer incomplete (status " +
                                 std::to_string(status) + ")");
    }
    width_ = width;
    height_ = height;
}

std::vector<std::uint8_t> RenderTarget::ReadPixels() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows are packed without padding, which the stride of width times four below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up.
    std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> row(stride);
    // Swaps rows from the outside in: with a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(height_ - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return pixels;
}

} // namespace ph
