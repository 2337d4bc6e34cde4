#pragma once
// Makes a new colouring scene of a player's own glTF model (.glb or .gltf):
// - the palette from the model's colours (colouring/PaletteRules): each
//   primitive's base colour factor (or the specular-glossiness diffuse factor),
//   times the mean of its base-colour texture over its triangles' UVs or of its
//   vertex colours (area-weighted, in linear light), shown as a display colour;
//   colours that look the same merged, at most 20, none taken for the white of
//   an unpainted part or the selection grey; what was merged or moved is told
//   in `notes`, and the content check's other palette rules are `warnings`;
// - a copy of the model in the data directory (imports/<name>/), its materials
//   the palette's colours (flat: textures and images are not copied), its
//   buffers beside it;
// - the screen imports/<name>.json: the colouring layout and controller, the
//   model centred on the ground and scaled to the herds' height (kHeight), as
//   the still model and as its animated twin (the same file, which plays its
//   first animation when it has one);
// - every part reachable by a tap, or merged into the nearest reachable part
//   of its colour (ReachMerge);
// - what was changed told on the scene's screen the first time it opens
//   (ImportNotes), as well as in `notes`;
// - its table in the game database, and its line in ImportedScenes.
//
// Refused, with the reason, and nothing written: a file that cannot be read
// (GltfReader's reasons), no mesh, no triangles (points or lines only), no
// part that a tap can reach.

#include <string>
#include <vector>

namespace ph {

class ModelImport {
public:
    static constexpr float kHeight = 1.6f; // the shipped herds' height, in scene units

    struct Result {
        std::string name;                  // the new scene's screen (and table) name
        std::string displayName;           // shown on its tile
        std::vector<std::string> notes;    // what was merged or moved, in plain words
        std::vector<std::string> warnings; // palette rules the colours still break
    };

    // Imports the model at `file` (a path on disk); throws std::runtime_error
    // whose message starts with the file's name.
    static Result Import(const std::string& file);

    // The scene name for a model file's name: its letters and digits, each word
    // capitalised ("red-fox.glb" → "RedFox"), made unique among the shipped
    // screens, the imported scenes and the database's own tables.
    static std::string NameFor(const std::string& file);
};

} // namespace ph
