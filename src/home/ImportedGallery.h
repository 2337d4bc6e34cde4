#pragma once
// The player's imported scenes (importing/ImportedScenes) in the home screen's
// gallery, after the shipped scenes: each a free entry like theirs (a clone of
// the first free entry, named after the scene, so that opening it, its table
// and the in-progress and completed lists work as for any scene), showing the
// model file's name over the picture drawn at import (a plain tile when none
// was drawn), with a delete control: a first tap asks "Delete?", a second
// within kConfirmSeconds drops the scene's table and files and its entry.
//
// The in-progress and completed lists (UIManager::SortScenes) show an
// imported scene's entry the same way (ShowInList).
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

    // The pictures drawn at import, in the scene's folder imports/<name>/
    // (the built-in resource "imports/<name>/Capture" and ".../Finish").
    static constexpr const char* kCapturePicture = "Capture";
    static constexpr const char* kFinishPicture = "Finish";

    static void AddEntries(Engine& engine);
    // The sprite path of an imported scene's picture (in progress or
    // finished), or "" when it has none.
    static std::string PictureOf(const std::string& scene, bool finished);
    // A gallery or list entry named after its scene that has no shipped
    // picture: when it is an imported scene's, it shows the picture drawn at
    // import, or else a plain tile, lettered with the model file's name like
    // the gallery entry `galleryEntry` (when given). Returns whether it was an
    // imported scene's.
    static bool ShowInList(SceneObject& item, const SceneObject* galleryEntry, bool finished);
};

} // namespace ph
