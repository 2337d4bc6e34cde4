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
// world-space bounds; cameras add their "fieldOfView" in degrees.

#include <string>

namespace ph {

class Engine;

class SceneDump {
public:
    // Throws std::runtime_error naming the file when it cannot be written.
    static void Write(Engine& engine, const std::string& path);
    static std::string Json(Engine& engine);
};

} // namespace ph
