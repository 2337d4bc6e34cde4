/*
 * Adds the player's imported scenes to the gallery and dresses their entries in the lists. New
 * tiles are clones of a shipped free entry, renamed and given their own picture, label and delete
 * control. The scene name ties it all together: it becomes the object's name, picks the picture's
 * path and is what the lists are matched by. The set of scenes is read from ImportedScenes on each
 * call and not kept here.
 */
#include "home/ImportedGallery.h"

#include "home/HomeNames.h"
#include "home/PaidScenes.h"
#include "importing/ImportedScenes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <memory>

namespace ph {

namespace {

constexpr Color kPlainTile{0.87f, 0.91f, 0.94f, 1};
constexpr Color kDeleteColour{0.75f, 0.25f, 0.25f, 1};

// The delete control in the tile's upper-right corner, with its confirmation.
void AddDeleteControl(Engine& engine, SceneObject& entry, const std::string& scene) {
    SceneObject* control = engine.CreateObject(ImportedGallery::kDeleteName, &entry);
    auto* rect = control->Add<UiRect>();
    // Both anchors sit on the tile's upper-right corner, so the offsets alone give the size: 220
    // wide and 80 high, reaching left and down into the tile.
    rect->lowerLeftAnchor = rect->upperRightAnchor = Vec2(1, 1);
    rect->lowerLeftOffset = Vec2(-220, -80);
    rect->upperRightOffset = Vec2(0, 0);
    auto* image = control->Add<Image>();
    image->color = kDeleteColour;
    auto* label = control->Add<Text>();
    label->text = "Delete";
    label->fontSize = 36;
    label->color = Color::White();
    // Shared because the listener needs the time of the last question after this function has
    // returned. The start value lies far in the past, so the first tap asks.
    auto asked = std::make_shared<double>(-1e9);
    Engine* e = &engine;
    SceneObject* tile = &entry;
    control->Add<Button>()->AddListener([e, tile, label, asked, scene] {
        double now = e->time.realSecondsSinceStart;
        // Asked at 10.0 s, a tap at 12.5 s is within the 3 seconds and deletes; one at 13.5 s asks
        // again and starts a new wait. The label is not reset in between.
        if (now - *asked > ImportedGallery::kConfirmSeconds) {
            *asked = now;
            label->text = "Delete?";
            return;
        }
        try {
            ImportedScenes::Delete(scene);
            // A later scene of the same name must not be shown this one's pictures.
            BuiltInResources::ClearCache();
            // Reached only when the deletion did not throw, so a scene that could not be deleted
            // keeps its tile and shows the failure on its label.
            e->Destroy(tile);
        } catch (const std::exception& error) {
            Log::Error("cannot delete the imported scene " + scene + ": " + error.what());
            label->text = "Not deleted";
        }
    });
}

} // namespace

void ImportedGallery::AddEntries(Engine& engine) {
    std::vector<ImportedScenes::Entry> scenes = ImportedScenes::List();
    SceneObject* content = engine.FindByTag(HomeNames::kHomeScene);
    if (scenes.empty() || !content) {
        return;
    }
    const std::vector<std::string>& paid = PaidSceneList();
    SceneObject* model = nullptr;
    int shipped = 0;
    // Runs to the end even after a model is found, because the number of shipped entries is needed
    // for the rows below. It must come before the cloning, or the clones would be counted as
    // shipped.
    for (SceneObject* child : content->children()) {
        if (child->tag != HomeNames::kHomeSceneButton) {
            continue;
        }
        ++shipped;
        if (!model && std::find(paid.begin(), paid.end(), child->name) == paid.end()) {
            model = child;
        }
    }
    if (!model) {
        Log::Warning("the gallery has no free entry to model the imported scenes' entries on");
        return;
    }
    for (const ImportedScenes::Entry& scene : scenes) {
        SceneObject* entry = engine.Clone(*model, content);
        // The clone still bears the model's name; without the new one a tap would open the model's
        // scene.
        entry->name = scene.name;
        if (auto* image = entry->Get<Image>()) {
            image->sprite = PictureOf(scene.name, false);
            // White leaves the picture's colours as they are; the plain tint is for a tile without
            // a picture.
            image->color = image->sprite.empty() ? kPlainTile : Color::White();
        }
        if (auto* label = entry->Get<Text>()) {
            label->text = scene.displayName;
        }
        AddDeleteControl(engine, *entry, scene.name);
    }
    // The content grows by the rows the new entries need.
    int before = (shipped + kColumns - 1) / kColumns;
    // Both divisions round up. With 5 shipped and 2 imported scenes in 2 columns, the rows go from
    // 3 to 4, so the content grows by one pitch of 500; with 1 imported scene the free cell is
    // filled and nothing grows.
    int after = (shipped + static_cast<int>(scenes.size()) + kColumns - 1) / kColumns;
    if (auto* rect = content->Get<UiRect>()) {
        // Only the lower edge moves, which lengthens the content downwards and leaves its top in
        // place.
        rect->lowerLeftOffset.y -= kRowPitch * static_cast<float>(after - before);
    }
}

std::string ImportedGallery::PictureOf(const std::string& scene, bool finished) {
    std::string path = std::string(ImportedScenes::kFolder) + "/" + scene + "/" +
                       (finished ? kFinishPicture : kCapturePicture);
    return BuiltInResources::Has<Sprite>(path) ? path : "";
}

bool ImportedGallery::ShowInList(SceneObject& item, const SceneObject* galleryEntry,
                                 bool finished) {
    // An item that matches no imported scene is left untouched, and the caller learns so from the
    // false result.
    for (const ImportedScenes::Entry& scene : ImportedScenes::List()) {
        if (scene.name != item.name) {
            continue;
        }
        Image* image = item.Get<Image>();
        if (!image) {
            // The item's own image is preferred; one below it is used only when it has none.
            image = item.GetFirstInChildren<Image>();
        }
        std::string picture = PictureOf(scene.name, finished);
        if (image) {
            image->sprite = picture;
            image->color = picture.empty() ? kPlainTile : Color::White();
        }
        Text* label = item.Get<Text>();
        if (!label) {
            label = item.Add<Text>();
            // A label added here copies its style from the gallery entry. A label the item already
            // had keeps its own style and only gets the new text.
            if (const Text* shown = galleryEntry ? galleryEntry->Get<Text>() : nullptr) {
                label->fontSize = shown->fontSize;
                label->color = shown->color;
                label->alignment = shown->alignment;
                label->font = shown->font;
            } else {
                label->color = Color::Black();
            }
            // The added label must not take the presses meant for the item under it.
            label->catchesPointer = false;
        }
        label->text = scene.displayName;
        return true;
    }
    return false;
}

} // namespace ph
