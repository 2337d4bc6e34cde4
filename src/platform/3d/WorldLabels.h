#pragma once
// Short texts pinned to points of the 3D scene, drawn after the 3D pass and
// before the user interface: each centred on where its point shows on the
// screen, upright and facing the camera, at a size in screen pixels whatever
// its distance. Nothing hides them: whoever fills the list leaves out the
// labels whose points are out of sight. The renderer reads the list every
// frame and keeps nothing of it.

#include "platform/base/Math.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace ph {

struct WorldLabel {
    Vec3 position{0.0f};                // world space
    std::string text;                   // UTF-8, one line
    float fontPixels = 16.0f;           // font size, in pixels of Engine::screenSize
    Color color = Color::Black();       // = black
    Color halo{1.0f, 1.0f, 1.0f, 0.0f}; // drawn round the glyphs; = none (alpha 0)
};

class WorldLabels : public Component {
    PH_COMPONENT(WorldLabels)

public:
    std::vector<WorldLabel> labels;
};

} // namespace ph
