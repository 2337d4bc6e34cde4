#pragma once
// A picture in a UI rectangle: a sprite tinted by the colour, drawn whole
// (Simple) or in part (Filled, by fillAmount), with a material.

#include "platform/ui/UiVisual.h"

#include <map>
#include <string>

namespace ph {

class Image : public UiVisual {
    PH_COMPONENT(Image)
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // Resource path of the sprite, e.g. "FinishSprite/Finish"; "" = none (a
    // plain rectangle of the colour). The drawing side loads it.
    std::string sprite;
    Type type = Type::Simple;                       // = Simple ("imageType" in screen data)
    FillMethod fillMethod = FillMethod::Horizontal; // = Horizontal (used when Filled)
    // Where the fill starts: Horizontal 0 = left, 1 = right; Vertical 0 = bottom,
    // 1 = top; Radial360 0 = bottom, 1 = right, 2 = top, 3 = left.
    int fillOrigin = 0;          // = 0
    bool fillClockwise = true;   // = true (Radial360)
    bool preserveAspect = false; // = false
    std::string material;        // = "" (the default UI material); otherwise a material name
    // Shader parameters of the material by name (the drawing side passes them on).
    std::map<std::string, float> materialFloats;

    // Share drawn when Filled, 0..1 (= 1); every set clamps (NaN reads as 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    // The parameter's value, or `fallback` when it was never set.
    float GetMaterialFloat(const std::string& name, float fallback = 0) const;

private:
    float fillAmount_ = 1;
};

} // namespace ph
