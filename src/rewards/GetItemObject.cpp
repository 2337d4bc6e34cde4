/*
 * Animates coins flying from a start point to a target. GetItem stores the start and launches one
 * SpwanItemCo routine per coin; each draws its own delay and scatter point from one shared
 * generator. Callers reach the layer through Instance, which caches it in a static reference.
 */
#include "rewards/GetItemObject.h"

#include "platform/core/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiRect.h"

#include <cmath>

namespace ph {

ComponentRef<GetItemObject> GetItemObject::_instance;

std::mt19937& GetItemObject::Random() {
    static std::mt19937 random(std::random_device{}());
    return random;
}

void GetItemObject::SeedRandom(std::uint32_t seed) {
    Random().seed(seed);
}

void GetItemObject::ResetRandom() {
    SeedRandom(std::random_device{}());
}

ScreenNeeds GetItemObject::Needs(const std::string&) const {
    ScreenNeeds needs;
    if (!lastPostionTrans) {
        needs.missingSettings.push_back("lastPostionTrans");
    }
    if (!itemObject) {
        needs.missingSettings.push_back("itemObject");
    }
    return needs;
}

GetItemObject* GetItemObject::Instance(const Engine& engine) {
    GetItemObject* cached = _instance.get();
    // The cache is static, so it can hold a layer of another engine or a hidden one; either leads
    // to a new search.
    if (cached && &cached->engine() == &engine && cached->object().activeWithParents()) {
        return cached;
    }
    std::vector<GetItemObject*> found = engine.FindComponents<GetItemObject>();
    _instance = found.empty() ? nullptr : found.front();
    return _instance.get();
}

void GetItemObject::GetItem(std::int32_t count, Vec2 position) {
    // Coins read this after their delay, so a second request within 0.15 s also moves the start of
    // coins still waiting.
    firstPosition = position;
    object().SetAsLastSibling();
    for (std::int32_t i = 0; i < count; ++i) {
        StartRoutine(SpwanItemCo());
    }
}

Routine GetItemObject::SpwanItemCo() {
    std::uniform_real_distribution<float> delay(0.0f, kMaxSpawnDelay);
    float r = delay(Random());
    co_await WaitSeconds(r);

    Engine& e = engine();
    SceneObject* shown = e.Clone(*itemObject, &object());
    // A reference rather than the raw pointer, since the coin may be destroyed during the wait
    // below.
    ObjectRef coin(shown);
    coin->transform.SetPosition(Vec3(firstPosition, 0));
    coin->transform.SetLocalScale(Vec3(1));

    // A uniform point of the unit disc: the square root keeps the density even.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A draw of 0.25 gives radius 0.5, thus 75 pixels.
    float radius = std::sqrt(unit(Random()));
    float angle = unit(Random()) * 6.2831853f;
    Vec2 u(radius * std::cos(angle), radius * std::sin(angle));
    Tweens& tweens = Tweens::Of(e);
    tweens.MovePosition(*coin, Vec3(firstPosition + kScatterRadius * u, 0), kScatterSeconds,
                        Ease::SineOut);
    // With r = 0.02 this waits 0.17 s, less than the 0.2 s scatter.
    co_await WaitSeconds(r + kPauseSeconds);
    if (!coin) {
        co_return; // removed meanwhile
    }

    SceneObject& target = *lastPostionTrans;
    Vec3 end =
        target.Get<UiRect>() ? target.Require<UiRect>().worldPivot() : target.transform.position();
    tweens.MovePosition(*coin, end, kFlySeconds, Ease::CubicIn, [&e, coin] {
        if (SceneObject* done = coin.get()) {
            e.Destroy(done);
        }
    });
    // Ends before the 0.5 s flight does; the tween's callback removes the coin.
    co_await WaitSeconds(kEndSeconds);
}

} // namespace ph
