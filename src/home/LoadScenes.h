#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// A gallery entry of the home screen, named like its scene ("Scene12"). A tap
// (ClickImageLoadScenes) stores the gallery's scroll position, buys a paid
// scene not bought yet for 1000 coins (or shows the "NoGoldText" refusal when
// coins are short and stays), creates the scene's table when missing and
// switches to the scene.

#include "database/DbAccess.h"
#include "database/DbUse.h"
#include "platform/core/Behaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace ph {

class LoadScenes : public Behaviour {
    PH_COMPONENT(LoadScenes)
public:
    static constexpr float kRefusalFadeSeconds = 1.5f;

    LoadScenes();

    ScreenNeeds Needs(const std::string& screenName) const override;

    void ClickImageLoadScenes();
    void StoreContentPos();
    void CreateTable();
    // The bootstrap into chapterDBPath and chapterDB, as a scoped use: closed
    // when the returned use goes.
    DbUse CreateDataBase();

    std::string chapterDBPath;
    NotCloned<std::unique_ptr<DbAccess>> chapterDB;
    std::string gameObjectName;
    std::vector<std::string> costCoinScenes; // the paid scenes
    std::vector<std::string> listTableName;
};

} // namespace ph
