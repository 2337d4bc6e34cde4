#pragma once
// A light on its object. Directional lights shine along the object's +z.

#include "platform/base/Math.h"
#include "platform/core/Component.h"

namespace ph {

enum class LightType { Directional = 0 };

class Light : public Component {
    PH_COMPONENT(Light)

public:
    LightType type = LightType::Directional; // = Directional
    Color color = Color::White();            // = white
    float intensity = 1.0f;                  // = 1

    // World direction the light travels in (the object's forward).
    Vec3 direction() const;
};

} // namespace ph
