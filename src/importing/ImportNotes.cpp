/*
 * Builds the notice about an import's changes as screen data and runs it once the scene is open.
 * Screen writes the scene's name into the component's settings, and OnStart uses that name to look
 * up whether the notice was already seen. The seen mark lives in the key-value store, one key for
 * each scene, and Forget resets it. The notice goes away through Close or the timer in HideLater,
 * whichever comes first.
 */
#include "importing/ImportNotes.h"

#include "platform/core/SceneObject.h"
#include "platform/storage/KeyValueStore.h"

namespace ph {

namespace {

std::string SeenKey(const std::string& scene) {
    return "ImportNotesSeen." + scene;
}

// The notice's panel along the top, below the top bar; on a wide screen it
// leaves the palette's column on the right free.
nlohmann::json PanelRect(float right) {
    // Both anchors lie on the top edge, so the y offsets count down from it: the panel reaches
    // from 220 to 600 units below, 380 high. A negative right value is the margin on that side.
    return {{"lowerLeftAnchor", {0, 1}},
            {"upperRightAnchor", {1, 1}},
            {"pivot", {0.5, 1}},
            {"lowerLeftOffset", {24, -600}},
            {"upperRightOffset", {right, -220}}};
}

} // namespace

void ImportNotes::OnStart() {
    if (KeyValueStore::GetInt(SeenKey(scene)) != 0) {
        object().Deactivate();
        return;
    }
    // Marked as seen when shown, not when closed, so leaving the scene before the timer ends does
    // not bring the notice back.
    KeyValueStore::SetInt(SeenKey(scene), 1);
    StartRoutine(HideLater());
}

void ImportNotes::Close() {
    object().Deactivate();
}

Routine ImportNotes::HideLater() {
    co_await WaitSeconds(kShownSeconds);
    object().Deactivate();
}

void ImportNotes::Forget(const std::string& scene) {
    // Stores 0 and leaves the key in place; OnStart takes 0 as not seen.
    KeyValueStore::SetInt(SeenKey(scene), 0);
}

std::string ImportNotes::TextOf(const std::vector<std::string>& notes) {
    std::string text = "Your model is ready to paint. To make it paintable:";
    // Five notes fill the list with no closing line; six add "and 1 more change." and seven "and 2
    // more changes." With no notes only the heading is left.
    for (std::size_t i = 0; i < notes.size() && i < kMostLines; ++i) {
        text += "\n\u2022 " + notes[i];
    }
    if (notes.size() > kMostLines) {
        std::size_t more = notes.size() - kMostLines;
        text += "\n\u2022 and " + std::to_string(more) +
                (more == 1 ? " more change." : " more changes.");
    }
    return text;
}

nlohmann::json ImportNotes::Screen(const std::string& scene,
                                   const std::vector<std::string>& notes) {
    using nlohmann::json;
    json rect = PanelRect(-24);
    rect["type"] = "UiRect";
    json label = {{"name", "Label"},
                  {"components",
                   {{{"type", "UiRect"}, {"lowerLeftAnchor", {0, 0}}, {"upperRightAnchor", {1, 1}}},
                    {{"type", "Text"},
                     {"text", "OK"},
                     {"fontSize", 34},
                     {"color", {1, 1, 1, 1}},
                     {"catchesPointer", false}}}}};
    // The action's target is a relative path: one step up from OkButton is Panel, the second is
    // the root that carries the ImportNotes component. Nesting the button deeper would need a
    // longer path.
    json ok = {{"name", "OkButton"},
               {"components",
                {{{"type", "UiRect"},
                  {"lowerLeftAnchor", {1, 0}},
                  {"upperRightAnchor", {1, 0}},
                  {"lowerLeftOffset", {-150, 20}},
                  {"upperRightOffset", {-20, 110}}},
                 {{"type", "Image"}, {"sprite", "Sprites/RoundRect"}, {"color", "#4a90d9"}},
                 {{"type", "Button"},
                  {"onClick", {{{"target", {{"ref", "../.."}}}, {"action", "Close"}}}}}}},
               {"children", {label}}};
    // The right inset of 170 keeps the lines clear of the OK button, whose left edge is 150 units
    // from the panel's side.
    json text = {{"name", "Text"},
                 {"components",
                  {{{"type", "UiRect"},
                    {"lowerLeftAnchor", {0, 0}},
                    {"upperRightAnchor", {1, 1}},
                    {"lowerLeftOffset", {30, 24}},
                    {"upperRightOffset", {-170, -24}}},
                   {{"type", "Text"},
                    {"text", TextOf(notes)},
                    {"fontSize", 28},
                    {"color", "#333333"},
                    {"alignment", "UpperLeft"},
                    {"catchesPointer", false}}}}};
    // The narrow layout repeats the rect the panel starts with; the wide one differs only in its
    // right margin, 230 instead of 24.
    json panel = {{"name", "Panel"},
                  {"components",
                   {rect,
                    {{"type", "ShapeLayout"},
                     {"narrow", {{"UiRect", PanelRect(-24)}}},
                     {"wide", {{"UiRect", PanelRect(-230)}}}},
                    {{"type", "Image"},
                     {"sprite", "Sprites/RoundRect"},
                     {"color", {1, 1, 1, 0.94}},
                     {"catchesPointer", false}}}},
                  {"children", {text, ok}}};
    return {
        {"name", "ImportNotes"},
        {"components",
         {{{"type", "Canvas"}, {"sortingOrder", 3}}, {{"type", "ImportNotes"}, {"scene", scene}}}},
        {"children", {panel}}};
}

} // namespace ph
