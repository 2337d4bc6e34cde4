/*
 * Fills the badges of the gallery entries by joining three sources: the list of scene tables, the
 * row counts in those tables and the slot counts of the shipped models. A scene counts as opened
 * when its table is in the list, and as completed when that table has a row in the finished state.
 * Everything is worked out anew on each call.
 */
#include "home/GalleryBadges.h"

#include "database/DbAccess.h"
#include "database/GameDatabase.h"
#include "home/HomeNames.h"
#include "home/PaidScenes.h"
#include "home/SceneFacts.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ph {

namespace {

std::int32_t CountRows(DbAccess& db, const std::string& table, int state) {
    DbReader& count = db.SelectCount(table, GameDatabase::kStateColumn, std::to_string(state));
    count.Read();
    return count.GetInt32(0);
}

// Activates the object even when it carries no text; a null object is skipped.
void SetText(SceneObject* o, const std::string& text) {
    if (o) {
        o->Activate();
        if (Text* label = o->Get<Text>()) {
            label->text = text;
        }
    }
}

} // namespace

void GalleryBadges::Show(Engine& engine, DbAccess& db, const std::vector<std::string>& tables) {
    const std::vector<std::string>& paid = PaidSceneList();
    for (SceneObject* entry : engine.FindAllByTag(HomeNames::kHomeSceneButton)) {
        const std::string& scene = entry->name;
        bool opened = std::find(tables.begin(), tables.end(), scene) != tables.end();
        // The table list is asked first, so no rows are counted in a table that is not listed.
        bool completed = opened && CountRows(db, scene, GameDatabase::kStateFinished) != 0;
        std::string progress;
        if (opened) {
            std::int32_t painted = CountRows(db, scene, GameDatabase::kStateColoured);
            // A completed scene needs no slot count, as its text is fixed. An unknown count
            // becomes 0, which gives an empty text.
            std::optional<int> slots = completed ? std::nullopt : SceneFacts::SlotCount(scene);
            progress = SceneFacts::ProgressText(painted, slots.value_or(0), completed);
        }
        SetText(entry->FindChild(kProgress), progress);
        if (SceneObject* tick = entry->FindChild(kTick)) {
            if (completed) {
                tick->Activate();
            } else {
                tick->Deactivate();
            }
        }
        if (SceneObject* tag = entry->FindChild(kPriceTag)) {
            bool forSale = !opened && std::find(paid.begin(), paid.end(), scene) != paid.end();
            if (forSale) {
                SetText(tag->FindChild(kPrice), std::to_string(kScenePrice));
                tag->Activate();
            } else {
                tag->Deactivate();
            }
        }
    }
    // Saved once after the loop, so the counts found for all entries cost one file write at most.
    SceneFacts::KeepCounts();
}

} // namespace ph
