/*
 * Draws a frame in layers: the world, then particles and interface using the view-projection read
 * after the world pass, and last the advert, if there is one, over everything.
 */
#include "backend/GlRenderer.h"

#include "platform/core/Engine.h"

namespace ph {

// ads_ borrows ui_'s textures and font, so ui_ must be constructed first.
GlRenderer::GlRenderer(const std::string& fontFile)
    : ui_(fontFile), ads_(ui_.textures(), ui_.font()) {}

void GlRenderer::Draw(Engine& engine, GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    world_.Draw(engine, width, height);
    particles_.Draw(engine, world_.viewProjection());
    ui_.Draw(engine, width, height, world_.viewProjection());
    if (std::optional<AdOnScreen> advert = AdProvider::Current().OnScreen()) {
        ads_.Draw(*advert, width, height);
    }
}

} // namespace ph
