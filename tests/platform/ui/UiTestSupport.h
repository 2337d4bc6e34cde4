#pragma once
// Builders for the user-interface tests: an overlay canvas and boxes placed by
// canvas units from the canvas's lower-left corner.

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <string>

namespace ph::test {

inline SceneObject* MakeCanvas(Engine& engine, const std::string& name = "Canvas",
                               int sortingOrder = 0) {
    SceneObject* o = engine.CreateObject(name);
    o->Add<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

// A rectangle from `lo` to `hi` relative to the parent's lower-left corner.
inline UiRect* MakeRect(Engine& engine, const std::string& name, SceneObject* parent, Vec2 lo,
                        Vec2 hi) {
    SceneObject* o = engine.CreateObject(name, parent);
    auto* r = o->Add<UiRect>();
    r->lowerLeftAnchor = r->upperRightAnchor = Vec2(0, 0);
    r->lowerLeftOffset = lo;
    r->upperRightOffset = hi;
    return r;
}

// The same rectangle with an Image that catches pointers.
inline SceneObject* MakeBox(Engine& engine, const std::string& name, SceneObject* parent, Vec2 lo,
                            Vec2 hi) {
    SceneObject* o = &MakeRect(engine, name, parent, lo, hi)->object();
    o->Add<Image>();
    return o;
}

// A button on a box, counting its clicks.
inline Button* MakeButton(Engine& engine, const std::string& name, SceneObject* parent, Vec2 lo,
                          Vec2 hi, int& clicks) {
    Button* b = MakeBox(engine, name, parent, lo, hi)->Add<Button>();
    b->AddListener([&clicks] { ++clicks; });
    return b;
}

inline void ExpectNear(Vec3 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

} // namespace ph::test
