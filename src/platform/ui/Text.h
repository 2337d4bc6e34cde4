#pragma once
// A text label in a UI rectangle. The drawing side lays the text out inside
// the rectangle with the alignment and wraps lines at its width.

#include "platform/ui/UiVisual.h"

#include <string>

namespace ph {

class Text : public UiVisual {
    PH_COMPONENT(Text)
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;                              // UTF-8
    float fontSize = 40;                           // = 40, canvas units
    Alignment alignment = Alignment::MiddleCenter; // = MiddleCenter
    std::string font; // = "" (the default font); otherwise a font resource path
};

} // namespace ph
