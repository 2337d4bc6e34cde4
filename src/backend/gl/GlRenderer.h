#pragma once
// Draws one frame of the engine into a framebuffer: the 3D pass (meshes), the
// particle effects, the labels pinned to the scene, the user interface over them, and a full-screen
// advert over everything while one shows.

#include "backend/gl/AdRenderer.h"
#include "backend/gl/ParticleRenderer.h"
#include "backend/gl/UiRenderer.h"
#include "backend/gl/WorldLabelRenderer.h"
#include "backend/gl/WorldRenderer.h"

#include <epoxy/gl.h>

#include <string>

namespace ph {

class Engine;

class GlRenderer {
public:
    // Needs the GL context current; throws std::runtime_error when a shader
    // does not build. A missing font leaves text undrawn (logged).
    explicit GlRenderer(const std::string& fontFile);

    // The game into width × height pixels at (originX, originY) of the
    // framebuffer; with an origin the rest of the framebuffer is cleared black
    // (the bars beside a portrait game).
    void Draw(Engine& engine, GLuint framebuffer, int width, int height, int originX = 0,
              int originY = 0);

    WorldRenderer& world() { return world_; }
    ParticleRenderer& particles() { return particles_; }
    UiRenderer& ui() { return ui_; }
    WorldLabelRenderer& labels() { return labels_; }

private:
    WorldRenderer world_;
    ParticleRenderer particles_;
    UiRenderer ui_;
    AdRenderer ads_;
    WorldLabelRenderer labels_;
    AdOnScreen advert_; // the advert on screen, read into kept strings each frame
};

} // namespace ph
