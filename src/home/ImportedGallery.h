#pragma once
// The player's imported scenes (importing/ImportedScenes) in the home screen's
// gallery, after the shipped scenes: each a free entry like theirs (a clone of
// the first free entry, named after the scene, so that opening it, its table
// and the in-progress and completed lists work as for any scene), showing the
// model file's name on a plain tile (no picture is drawn for it), with a
// delete control: a first tap asks "Delete?", a second within
// kConfirmSeconds drops the scene's table and files and its entry.
//
// AddEntries runs from the home controller's load (UIManager::OnLoad), before
// any start step reads the gallery.

#include <string>

namespace ph {

class Engine;
class SceneObject;

class ImportedGallery {
public:
    static constexpr float kConfirmSeconds = 3.0f;
    static constexpr const char* kDeleteName = "DeleteImported"; // the delete control's object
    static constexpr float kRowPitch = 500.0f; // canvas units per gallery row (cell + spacing)
    static constexpr int kColumns = 2;

    static void AddEntries(Engine& engine);
};

} // namespace ph
