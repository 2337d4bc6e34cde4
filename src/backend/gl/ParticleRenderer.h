#pragma once
// Particle effects: every live particle of the active ParticleSystems as a
// round, camera-facing quad of its size and colour, alpha-blended over the
// scene (depth-tested, not depth-written).

#include "backend/gl/GlProgram.h"
#include "platform/base/Math.h"

#include <vector>

namespace ph {

class Engine;

class ParticleRenderer {
public:
    ParticleRenderer();
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Draws with the world pass's view-projection; does nothing without a camera.
    void Draw(Engine& engine, const Mat4& viewProjection);
    std::size_t particlesDrawn() const { return drawn_; }

private:
    GlProgram program_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::vector<float> vertices_; // reused from frame to frame
    std::size_t capacity_ = 0;    // floats the buffer holds
    std::size_t drawn_ = 0;
};

} // namespace ph
