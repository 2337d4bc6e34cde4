#pragma once
// A burst particle effect simulated on the CPU in world space. Play() emits
// `count` particles at once from the object's position, in a cone of
// `coneAngle` degrees about the object's up direction; they fly out at about
// `startSpeed`, fall with `gravity`, fade out over the last quarter of their
// life and die. A looping system emits a new burst every `duration` seconds.
// The simulation follows game time (Engine time.gameSeconds) each frame while
// the object is active; the renderer draws particles().
//
// Random variation (speed, lifetime, size, direction, colour between
// startColor and startColor2) comes from a generator seeded by `seed` and the
// number of plays, so a run is the same every time.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"

#include <cstdint>
#include <vector>

namespace ph {

struct Particle {
    Vec3 position{0, 0, 0}; // world space
    Vec3 velocity{0, 0, 0}; // units per second
    Color color;            // alpha fades towards the end of life
    float size = 0;         // world units across
    float age = 0;          // seconds lived
    float lifetime = 0;     // seconds it lives in all
    float startAlpha = 1;
};

class ParticleEffect : public Behaviour {
    PH_COMPONENT(ParticleEffect)
public:
    ParticleEffect() = default;
    ParticleEffect(const ParticleEffect&) = default; // a clone starts stopped, with no particles

    float duration = 1.5f;      // = 1.5 seconds of emission (a loop's period)
    float startLifetime = 1.2f; // = 1.2 seconds; each particle lives 75..100 % of it
    float startSpeed = 6;       // = 6 units per second; each particle 70..100 % of it
    float startSize = 0.3f;     // = 0.3 units; each particle 80..120 % of it
    int count = 40;             // = 40 particles per burst, at most kMaxCount
    static constexpr int kMaxCount = 10000;
    static constexpr std::size_t kMaxAlive = 4 * kMaxCount; // particles alive at once
    Color startColor = Color::White();  // = white; each particle between this…
    Color startColor2 = Color::White(); // = white; …and this
    float gravity = 9.8f * 0.5f;        // = 4.9 units per second², downwards in world space
    float coneAngle = 35;               // = 35 degrees from the object's up direction
    bool playOnLoad = false;            // = false; plays when the object is loaded
    bool loop = false;                  // = false
    std::uint32_t seed = 1;             // = 1

    // Starts afresh: clears the particles and emits the first burst now.
    void Play();
    // Stops emitting and clears every particle.
    void Stop();
    // Emitting, or particles still alive.
    bool isPlaying() const { return run_.emitting || !run_.particles.empty(); }
    int playCount() const { return run_.playCount; }
    const std::vector<Particle>& particles() const { return run_.particles; }

    // Advances the simulation (OnUpdate does this with the frame's game time).
    void Simulate(float seconds);

    void OnLoad() override;
    void OnUpdate() override;
    bool Animating() const override { return isPlaying(); }

private:
    void EmitBurst();
    float Random01();

    // Simulation state; a copy starts afresh.
    struct Run {
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) = delete;
        std::vector<Particle> particles;
        bool emitting = false;
        float elapsed = 0; // seconds into the current emission period
        int playCount = 0;
        std::uint32_t rng = 1;
    };
    Run run_;
};

} // namespace ph
