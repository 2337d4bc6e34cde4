#pragma once
// The --dump file: the active screen's name and its active objects as JSON,
// for whole-process checks and bug reports:
//
//   {"screen": "Scene1",
//    "objects": [{"path": "Herd/Still/Body", "tag": "", "position": [x, y, z],
//                 "height": 1.2,                       (mesh renderers only)
//                 "slots": [{"material": "Pink", "color": [r, g, b, a]}]}]}
//
// "position" is the world position, "height" the vertical size of the mesh's
// world-space bounds; cameras add their "fieldOfView" in degrees, and objects
// with an enabled text label its string as "text" ("34 %", "1000").

#include "platform/base/Math.h"

#include <string>
#include <vector>

namespace ph {

class Engine;

class SceneDump {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    static void Write(Engine& engine, const std::string& path);
    static std::string Json(Engine& engine);

    // For checks of what a colouring screen shows: the box, in screen points
    // from the lower left, that the white model (tag "AnimalsNoColor") covers
    // through the main camera (false when the screen has no such model or
    // camera), and the palette's colours (each button shows its colour in its
    // third image).
    static bool ModelOnScreen(Engine& engine, Vec2& lo, Vec2& hi);
    static std::vector<Color> PaletteColours(Engine& engine);
};

} // namespace ph
