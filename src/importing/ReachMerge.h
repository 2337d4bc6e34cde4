#pragma once
// The reach rule of an imported model: every part must be reachable by a tap,
// from the start view or the camera's orbit band, as the game plays it (a
// painted part's collider is off, so a part inside or behind others is reached
// once they are painted; PartReach's test, autoplay's own). The model is set
// up in a scene of its own as its screen will show it: the colouring screens'
// camera (shared/colouring_layout.json) framed on the herd as CameraManager
// frames it, turned about the object tagged "Plane".
//
// A slot of a part that is not reachable joins the nearest reachable part that
// has a slot of the same colour: its triangles are written into a copy of that
// part's mesh (in the part's frame), as another slot of that colour, and leave
// the unreachable part's mesh, so that saved slots (found again by part name
// and colour) stay consistent. A slot with no reachable part of its colour
// anywhere is left out of the model (it would keep its colour grey for ever);
// a model whose parts all cannot be reached is refused. Each change is told in
// plain words.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ph {

class Engine;
class SceneObject;

class ReachMerge {
public:
    // The colouring camera's height band (CameraManager's kMinHeight, kMaxHeight).
    static constexpr float kMinHeight = 5.0f;
    static constexpr float kMaxHeight = 38.0f;

    // Checks the parts imported under `herd` (the Herd object, placed and
    // scaled as the screen places it) in `engine`, which holds nothing else,
    // and changes `doc` (the copy's glTF JSON, whose node names are the parts'
    // names) as above. Returns the notes for the player; empty when every part
    // is reachable. Throws std::runtime_error when no part can be reached.
    static std::vector<std::string> Apply(Engine& engine, SceneObject& herd, nlohmann::json& doc);
};

} // namespace ph
