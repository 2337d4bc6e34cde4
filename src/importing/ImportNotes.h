#pragma once
// The notice on an imported scene's screen that tells the player, in plain
// words, what the import changed (colours merged or moved, parts merged or
// left out): shown the first time the scene opens, until its OK button is
// pressed (Close) or for kShownSeconds; a later opening of the scene starts
// with it hidden. ModelImport writes the notice into the scene's screen
// (Screen) and forgets that it was seen (Forget), so a new scene that reuses a
// deleted one's name shows its own.

#include "platform/core/Behaviour.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ph {

class ImportNotes : public Behaviour {
    PH_COMPONENT(ImportNotes)
public:
    static constexpr float kShownSeconds = 20;
    static constexpr std::size_t kMostLines = 5; // the rest are counted

    void OnStart() override;
    // The OK button's action.
    void Close();

    // The screen object of the notice for `notes` of the scene `scene`.
    static nlohmann::json Screen(const std::string& scene, const std::vector<std::string>& notes);
    // The text the notice shows for `notes`.
    static std::string TextOf(const std::vector<std::string>& notes);
    static void Forget(const std::string& scene);

    std::string scene; // setting: the imported scene whose notice this is

private:
    Routine HideLater();
};

} // namespace ph
