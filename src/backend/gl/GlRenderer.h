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
    // The same as Prepare, then Submit.
    void Draw(Engine& engine, GLuint framebuffer, int width, int height, int originX = 0,
              int originY = 0);
    // Builds the frame from the engine without drawing. True when it would
    // show other than the last Submit did: the 3D parts, the camera, the
    // light, the interface's triangles or the area differ, particles show
    // (or showed last), an advert comes, goes or its title, picture or
    // countdown changes, or Invalidate was called. A window may
    // then keep what it shows instead of drawing it again.
    bool Prepare(Engine& engine, int width, int height, int originX = 0, int originY = 0);
    // Draws what Prepare built into the framebuffer.
    void Submit(GLuint framebuffer);
    // The picture drawn last is lost (a window exposed, another framebuffer
    // drawn into): the next Prepare says it changed.
    void Invalidate() { invalid_ = true; }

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
    // Prepare's frame.
    Engine* engine_ = nullptr;
    int width_ = 0, height_ = 0, originX_ = 0, originY_ = 0;
    bool advertShown_ = false;
    bool particlesShown_ = false;
    std::string countdown_; // the advert's countdown as shown
    // The last Submit's.
    bool submittedAdvert_ = false;
    AdOnScreen drawnAdvert_;
    std::string drawnCountdown_;
    bool submittedParticles_ = false;
    bool invalid_ = true;
};

} // namespace ph
