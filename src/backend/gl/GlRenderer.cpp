/*
 * Splits a frame into Prepare, which gathers state from the engine and decides whether the picture
 * would differ, and Submit, which draws it and records what was shown. The next Prepare compares
 * against that record, so a prepared frame that is not submitted leaves the comparison as it was.
 * Submit keeps using the engine pointer from Prepare, so the engine must still be alive then.
 */
#include "backend/gl/GlRenderer.h"

#include "platform/3d/ParticleEffect.h"
#include "platform/core/Engine.h"

namespace ph {

GlRenderer::GlRenderer(const std::string& fontFile)
    : ui_(fontFile), ads_(ui_.textures(), ui_.font()), labels_(ui_.font()) {}

void GlRenderer::Draw(Engine& engine, GLuint framebuffer, int width, int height, int originX,
                      int originY) {
    Prepare(engine, width, height, originX, originY);
    Submit(framebuffer);
}

bool GlRenderer::Prepare(Engine& engine, int width, int height, int originX, int originY) {
    engine_ = &engine;
    width_ = width;
    height_ = height;
    originX_ = originX;
    originY_ = originY;
    // Each step is taken whatever the one before found: each builds its draw lists.
    bool changed = world_.Prepare(engine, width, height);
    // The call stands left of ||, since a true value of changed in front would skip it. It needs
    // the camera matrix that world_.Prepare has just worked out.
    changed =
        ui_.Prepare(engine, width, height, world_.viewProjection(), originX, originY) || changed;
    changed = labels_.Changed(engine, world_.viewProjection()) || changed;
    particlesShown_ = false;
    engine.ForEachComponent<ParticleEffect>(
        [&](ParticleEffect* effect) { particlesShown_ = particlesShown_ || effect->isPlaying(); });
    advertShown_ = AdProvider::Current().ReadOnScreen(advert_);
    if (advertShown_) {
        AdRenderer::CountdownText(advert_, countdown_);
    }
    // Compares the countdown's text, not the elapsed time: 2.9 and 2.1 seconds left both read 3,
    // so the frames between need no redraw.
    const bool advertChanged =
        advertShown_ != submittedAdvert_ ||
        (advertShown_ &&
         (advert_.kind != drawnAdvert_.kind || advert_.title != drawnAdvert_.title ||
          advert_.picture != drawnAdvert_.picture ||
          advert_.rewardEarned != drawnAdvert_.rewardEarned || countdown_ != drawnCountdown_));
    // submittedParticles_ asks for one more frame after the last effect stops, to wipe its
    // particles from the picture.
    return changed || invalid_ || particlesShown_ || submittedParticles_ || advertChanged;
}

void GlRenderer::Submit(GLuint framebuffer) {
    invalid_ = false;
    submittedAdvert_ = advertShown_;
    if (advertShown_) {
        drawnAdvert_ = advert_;
        drawnCountdown_ = countdown_;
    }
    submittedParticles_ = particlesShown_;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (originX_ != 0 || originY_ != 0) {
        // glClear obeys the scissor box, so one left on would keep the clear from reaching the
        // bars.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    world_.Submit(originX_, originY_);
    // engine_ is null until the first Prepare.
    if (engine_) {
        particles_.Draw(*engine_, world_.viewProjection());
        labels_.Draw(*engine_, width_, height_, world_.viewProjection(), originX_, originY_);
    }
    ui_.Submit();
    if (advertShown_) {
        ads_.Draw(advert_, width_, height_, originX_, originY_);
    }
}

} // namespace ph
