#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The coin fly, on the coin layer of a screen that pays coins (an object under
// a screen-space canvas, so its world space is screen pixels). GetItem(count,
// position) spawns `count` clones of the coin template at the start point,
// scatters each within 150 pixels and flies it into the target
// (lastPostionTrans), where it vanishes. It only animates: the caller writes
// the gold.
//
// One coin, from the request: shown at r (r uniform in [0, 0.15] s), scatter
// 0.2 s sine ease-out, fly-in from 2r + 0.15 s for 0.5 s cubic ease-in, gone
// at 2r + 0.65 s; every coin of a request is gone within 0.95 s.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"

#include <cstdint>
#include <random>

namespace ph {

class Engine;

class GetItemObject : public Behaviour {
    PH_COMPONENT(GetItemObject)
public:
    static constexpr float kMaxSpawnDelay = 0.15f;
    static constexpr float kScatterRadius = 150.0f;
    static constexpr float kScatterSeconds = 0.2f;
    static constexpr float kPauseSeconds = 0.15f;
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kEndSeconds = 0.25f;

    ScreenNeeds Needs(const std::string& screenName) const override;

    // The screen's coin layer: the cached one while it lives, else the first
    // active one of `engine`'s screen (cached); null when the screen has none.
    static GetItemObject* Instance(const Engine& engine);
    void GetItem(std::int32_t count, Vec2 position);

    // The random source of the delays and scatter points (tests fix it).
    static void SeedRandom(std::uint32_t seed);
    // Seeds it from the system again, as at the start of a run.
    static void ResetRandom();

private:
    static ComponentRef<GetItemObject> _instance;
    Vec2 firstPosition{0, 0};

public:
    ObjectRef lastPostionTrans; // setting: the target the coins fly to
    ObjectRef itemObject;       // setting: template of one coin

private:
    Routine SpwanItemCo();
    static std::mt19937& Random();
};

} // namespace ph
