#include "home/LoadScenes.h"

#include "database/GameDatabase.h"
#include "home/PaidScenes.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace ph {

LoadScenes::LoadScenes() : costCoinScenes(PaidSceneList()) {}

ScreenNeeds LoadScenes::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {"HomeScene", "NoGoldText"};
    return needs;
}

void LoadScenes::CreateDataBase() {
    GameDatabase::CreateDataBase(chapterDBPath, chapterDB);
}

void LoadScenes::StoreContentPos() {
    auto& rect = engine().GetByTag("HomeScene").Require<UiRect>();
    KeyValueStore::SetFloat(std::string(GameDatabase::kYMaxKey), rect.upperRightOffset.y);
    KeyValueStore::SetFloat(std::string(GameDatabase::kYMinKey), rect.lowerLeftOffset.y);
}

void LoadScenes::CreateTable() {
    CreateDataBase();
    try {
        GameDatabase::CreateSceneTable(*chapterDB, gameObjectName);
    } catch (...) {
        chapterDB->CloseSqlConnection();
        throw;
    }
    chapterDB->CloseSqlConnection();
}

void LoadScenes::ClickImageLoadScenes() {
    Engine& e = engine();
    StoreContentPos();
    gameObjectName = object().name;
    listTableName.clear();
    CreateDataBase();
    try {
        DbReader& names = chapterDB->GetTablesName();
        while (names.Read()) {
            listTableName.push_back(names.GetString("name"));
        }
    } catch (...) {
        chapterDB->CloseSqlConnection();
        throw;
    }
    chapterDB->CloseSqlConnection();
    auto has = [this](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), gameObjectName) != names.end();
    };
    bool isCost = has(costCoinScenes);
    bool hasTable = has(listTableName);
    if (isCost && !hasTable) {
        CreateDataBase();
        std::int32_t gold = 0;
        try {
            gold = GameDatabase::ReadGold(*chapterDB);
            if (gold - kScenePrice < 0) {
                chapterDB->CloseSqlConnection();
                Text& refusal = e.GetByTag("NoGoldText").Require<Text>();
                refusal.CrossFadeAlpha(1, 0, true);
                refusal.CrossFadeAlpha(0, kRefusalFadeSeconds, true);
                return;
            }
            GameDatabase::WriteGold(*chapterDB, gold - kScenePrice);
        } catch (...) {
            chapterDB->CloseSqlConnection();
            throw;
        }
        chapterDB->CloseSqlConnection();
        CreateTable();
        e.LoadScreen(gameObjectName);
        return;
    }
    if (!isCost && !hasTable) {
        CreateTable();
    }
    e.LoadScreen(gameObjectName);
}

} // namespace ph
