#include "platform/3d/ParticleEffect.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {
constexpr float kFadeShare = 0.25f;  // last share of its life over which a particle fades
constexpr int kMaxBurstsPerStep = 4; // a long frame catches up on at most this many bursts
constexpr float kPi = 3.14159265358979f;

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
} // namespace

// [SECTION] Emission

float ParticleEffect::Random01() {
    // xorshift32: small, fast and the same on every platform.
    std::uint32_t x = run_.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    run_.rng = x;
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

void ParticleEffect::Play() {
    ++run_.playCount;
    std::uint32_t mixed = seed * 2654435761u + static_cast<std::uint32_t>(run_.playCount) * 40503u;
    run_.rng = mixed ? mixed : 1; // xorshift needs a non-zero state
    run_.particles.clear();
    run_.emitting = true;
    run_.elapsed = 0;
    EmitBurst();
}

void ParticleEffect::Stop() {
    run_.emitting = false;
    run_.elapsed = 0;
    run_.particles.clear();
}

void ParticleEffect::EmitBurst() {
    Vec3 origin = object().transform.position();
    Quat rotation = object().transform.rotation();
    float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    // Bounded however the fields are set: a burst, and the particles alive at once.
    int burst = std::clamp(count, 0, kMaxCount);
    for (int i = 0; i < burst && run_.particles.size() < kMaxAlive; ++i) {
        // Directions spread evenly over the cone's cap.
        float cosTheta = 1 - Random01() * (1 - cosMax);
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = 2 * kPi * Random01();
        Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle p;
        p.position = origin;
        p.velocity = rotation * local * (startSpeed * (0.7f + 0.3f * Random01()));
        p.color = Lerp(startColor, startColor2, Random01());
        p.startAlpha = p.color.a;
        p.size = startSize * (0.8f + 0.4f * Random01());
        p.lifetime = startLifetime * (0.75f + 0.25f * Random01());
        run_.particles.push_back(p);
    }
}

// [SECTION] Simulation, each frame

void ParticleEffect::Simulate(float seconds) {
    if (seconds <= 0) {
        return;
    }
    for (Particle& p : run_.particles) {
        p.age += seconds;
        p.velocity.y -= gravity * seconds;
        p.position += p.velocity * seconds;
        float remaining = p.lifetime - p.age;
        float fade = kFadeShare * p.lifetime;
        p.color.a = p.startAlpha * (fade > 0 ? std::clamp(remaining / fade, 0.0f, 1.0f) : 1.0f);
    }
    std::erase_if(run_.particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!run_.emitting) {
        return;
    }
    run_.elapsed += seconds;
    if (run_.elapsed < duration) {
        return;
    }
    if (!loop || duration <= 0) {
        run_.emitting = false;
        return;
    }
    float periods = std::floor(run_.elapsed / duration);
    run_.elapsed -= periods * duration;
    for (int i = 0; i < std::min(static_cast<int>(std::min(periods, 1e6f)), kMaxBurstsPerStep);
         ++i) {
        EmitBurst();
    }
}

void ParticleEffect::OnLoad() {
    if (playOnLoad) {
        Play();
    }
}

void ParticleEffect::OnUpdate() {
    Simulate(engine().time.gameSeconds);
}

} // namespace ph
