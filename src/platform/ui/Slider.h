#pragma once
// A horizontal slider, left to right: a value within [minValue, maxValue]
// shown by a fill rectangle whose upperRightAnchor.x follows the normalised value
// (its lowerLeftAnchor.x is set to 0) and an optional handle whose two x anchors
// follow it. Pressing or dragging a pointer on the slider sets the value from
// the pointer's place over the track: the fill's parent rectangle (else the
// handle's parent, else the slider's own rectangle).

#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

#include <functional>
#include <vector>

namespace ph {

class UiRect;

class Slider : public Component {
    PH_COMPONENT(Slider)
public:
    float minValue = 0;        // = 0
    float maxValue = 1;        // = 1
    bool wholeNumbers = false; // = false; true rounds the value to integers
    bool interactable = true;  // = true; false ignores pointers (SetValue still works)
    ObjectRef fillRect;        // object with the fill's UiRect, or none
    ObjectRef handleRect;      // object with the handle's UiRect, or none

    // The value clamped to the range (and rounded with wholeNumbers), read
    // against the current range even when the range changed after the set.
    float value() const;
    // Clamps, stores, moves the fill and handle, and tells the listeners when
    // the value changed.
    void SetValue(float value);
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Stores a value as given (screen data); reading clamps it.
    void SetRawValue(float value) { value_ = value; }

    void AddListener(std::function<void(float)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }

    // Places the fill and the handle for the current value (the layout pass
    // calls it each frame; SetValue at once).
    void UpdateVisuals() const;
    // Sets the value from a screen point over the track (pointer press and drag).
    void SetValueFromScreenPoint(Vec2 screenPoint);

private:
    float Clamp(float v) const;
    float value_ = 0;
    // Code-added listeners belong to the original, not to clones.
    NotCloned<std::vector<std::function<void(float)>>> listeners_;
};

} // namespace ph
