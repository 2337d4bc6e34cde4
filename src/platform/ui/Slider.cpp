/*
 * Holds a number within a range, shows it through the anchors of a fill and a handle, and takes it
 * from a pointer position. Pointer and normalized input both go through SetValue, which clamps,
 * updates the visuals and then calls the listeners if the value changed.
 */
#include "platform/ui/Slider.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace ph {

// [SECTION] Value

float Slider::Clamp(float v) const {
    // The limits may be given in reverse order, for a slider that falls from left to right.
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    if (!(v >= lo)) { // NaN too
        v = lo;
    }
    v = std::min(v, hi);
    if (wholeNumbers) {
        v = std::round(v);
    }
    return v;
}

float Slider::value() const {
    // Clamped on every read as well, so a later change of the limits or `wholeNumbers` takes
    // effect without a new set.
    return Clamp(value_);
}

void Slider::SetValue(float v) {
    float before = value();
    value_ = Clamp(v);
    UpdateVisuals();
    float after = value();
    if (after != before) {
        // Copies: a listener may rebind the listeners.
        std::vector<std::function<void(float)>> listeners = listeners_;
        for (auto& listener : listeners) {
            listener(after);
        }
    }
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) {
        return 0;
    }
    // Also works for a reversed range: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue + (maxValue - minValue) * normalized);
}

// [SECTION] Visuals and pointer

void Slider::UpdateVisuals() const {
    float n = normalizedValue();
    if (SceneObject* fill = fillRect.get()) {
        if (auto* r = fill->Get<UiRect>()) {
            r->lowerLeftAnchor.x = 0;
            r->upperRightAnchor.x = n;
        }
    }
    if (SceneObject* handle = handleRect.get()) {
        if (auto* r = handle->Get<UiRect>()) {
            r->lowerLeftAnchor.x = n;
            r->upperRightAnchor.x = n;
        }
    }
}

void Slider::SetValueFromScreenPoint(Vec2 screenPoint) {
    // The anchors are fractions of the parent's rectangle, so the pointer is measured against that
    // same parent.
    const SceneObject* track = &object();
    if (SceneObject* fill = fillRect.get(); fill && fill->parent()) {
        track = fill->parent();
    } else if (SceneObject* handle = handleRect.get(); handle && handle->parent()) {
        track = handle->parent();
    }
    Vec2 local;
    if (!ui::ScreenPointToLocal(*track, screenPoint, local)) {
        return;
    }
    Rect r = ui::LocalRect(*track);
    if (r.width <= 0) {
        return;
    }
    // With the left edge at -100 and width 200, local x 50 gives 0.75; points beyond the ends
    // count as the ends.
    SetNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

} // namespace ph
