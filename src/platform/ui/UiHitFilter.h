#pragma once
// A hit-test filter: a component on the same object as a graphic that can
// refuse pointers at some points. A graphic whose filter answers false is
// passed over, so the pointer reaches whatever lies below it. Behaviours may
// inherit it next to Behaviour; only enabled components are asked.

#include "platform/base/Math.h"

namespace ph {

class Component;

class UiHitFilter {
public:
    virtual ~UiHitFilter() = default;
    // `eventCamera` is null for overlay canvases (the only ones pointers reach).
    virtual bool Accepts(Vec2 screenPoint, const Component* eventCamera) const = 0;
};

} // namespace ph
