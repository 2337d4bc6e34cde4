/*
 * Turns the live particles of enabled ParticleEffect components into camera-facing quads and draws
 * them in a single blended call. The constructor fixes the vertex layout once in a vertex array;
 * Draw then refills the vertex list from scratch, enlarges the GL buffer if the list has outgrown
 * it, uploads and draws. The list's storage and the buffer stay between calls, so a steady
 * particle load needs no new allocation. A GL context must be current for construction, drawing
 * and destruction.
 */
#include "backend/gl/ParticleRenderer.h"

#include "platform/3d/Camera.h"
#include "platform/3d/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/type_ptr.hpp>

namespace ph {

namespace {

// Positions arrive in world space, already expanded to quad corners, so only the view-projection
// is applied. The three locations must match the attribute pointers set in the constructor.
const char* kVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The corner runs from -1 to 1, so r is the distance from the centre in half-widths: full alpha up
// to 0.75, none from 1 on. At r = 0.9 smoothstep gives 0.648, leaving about 35 % of the alpha.
const char* kFragment = R"(in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float alpha = vColor.a * (1.0 - smoothstep(0.75, 1.0, r));
    if (alpha <= 0.0) {
        discard;
    }
    fragColor = vec4(vColor.rgb, alpha);
}
)";

// Three floats of position, two of corner and four of colour, in the order Draw writes them;
// stride, offsets and vertex count depend on it.
constexpr int kFloatsPerVertex = 9;

} // namespace

ParticleRenderer::ParticleRenderer() : program_("particles", kVertex, kFragment) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

ParticleRenderer::~ParticleRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void ParticleRenderer::Draw(Engine& engine, const Mat4& viewProjection) {
    // Reset before the camera check, so that a frame without a camera reports zero and not the
    // previous count.
    drawn_ = 0;
    Camera* camera = Camera::Main(engine);
    if (!camera) {
        return;
    }
    Vec3 right = camera->object().transform.right();
    Vec3 up = camera->object().transform.up();
    vertices_.clear();
    engine.ForEachComponent<ParticleEffect>([&](ParticleEffect* system) {
        if (!system->enabled) {
            return;
        }
        for (const Particle& p : system->particles()) {
            if (p.color.a <= 0.0f || p.size <= 0.0f) {
                continue;
            }
            Vec3 r = right * (p.size * 0.5f);
            Vec3 u = up * (p.size * 0.5f);
            const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                     p.position - r + u};
            const Vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            // Two triangles sharing the diagonal 0-2: six vertices, hence 54 floats a particle.
            for (int i : {0, 1, 2, 0, 2, 3}) {
                vertices_.insert(vertices_.end(),
                                 {corners[i].x, corners[i].y, corners[i].z, uv[i].x, uv[i].y,
                                  p.color.r, p.color.g, p.color.b, p.color.a});
            }
            ++drawn_;
        }
    });
    if (drawn_ == 0) {
        return;
    }
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Both sides count floats, not bytes: 100 particles need 5400, so 4096 doubles once to 8192.
    if (vertices_.size() > capacity_) {
        // Grows to the next power of two; the storage is then kept.
        std::size_t capacity = 4096;
        while (capacity < vertices_.size()) {
            capacity *= 2;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(float)), nullptr,
                     GL_DYNAMIC_DRAW);
        capacity_ = capacity;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                    vertices_.data());
    glEnable(GL_DEPTH_TEST);
    // Particles are not sorted, so writing depth would let a near one cut out those drawn after
    // it. The mask has to be turned on again below, as it also stops glClear from clearing depth.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace ph
