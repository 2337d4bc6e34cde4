#include "backend/gl/GlRenderer.h"

#include "platform/core/Engine.h"

namespace ph {

GlRenderer::GlRenderer(const std::string& fontFile)
    : ui_(fontFile), ads_(ui_.textures(), ui_.font()), labels_(ui_.font()) {}

void GlRenderer::Draw(Engine& engine, GLuint framebuffer, int width, int height, int originX,
                      int originY) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (originX != 0 || originY != 0) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    world_.Draw(engine, width, height, originX, originY);
    particles_.Draw(engine, world_.viewProjection());
    labels_.Draw(engine, width, height, world_.viewProjection(), originX, originY);
    ui_.Draw(engine, width, height, world_.viewProjection(), originX, originY);
    if (AdProvider::Current().ReadOnScreen(advert_)) {
        ads_.Draw(advert_, width, height, originX, originY);
    }
}

} // namespace ph
