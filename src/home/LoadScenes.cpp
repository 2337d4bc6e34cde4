/*
 * Handles a tap on a gallery entry, from the stored scroll position to the switch of screens. The
 * list of tables decides the path: a paid scene without a table has to be bought, a free one gets
 * its table now, and a scene with a table opens directly. Each database use is scoped and ends
 * before the screen changes. A failure is shown to the player and leaves the home screen in place.
 */
#include "home/LoadScenes.h"

#include "database/DbTransaction.h"
#include "database/GameDatabase.h"
#include "home/HomeNames.h"
#include "home/PaidScenes.h"
#include "home/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace ph {

LoadScenes::LoadScenes() : costCoinScenes(PaidSceneList()) {}

// The tap handler fetches both tagged objects with GetByTag, so the screen has to provide them.
ScreenNeeds LoadScenes::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {HomeNames::kHomeScene, HomeNames::kNoGoldText};
    return needs;
}

DbUse LoadScenes::CreateDataBase() {
    return DbUse(chapterDBPath, chapterDB);
}

void LoadScenes::StoreContentPos() {
    // The upper and lower offsets are both stored, since together they describe the content's
    // height as well as its scroll position.
    auto& rect = engine().GetByTag(HomeNames::kHomeScene).Require<UiRect>();
    KeyValueStore::SetFloat(std::string(GameDatabase::kYMaxKey), rect.upperRightOffset.y);
    KeyValueStore::SetFloat(std::string(GameDatabase::kYMinKey), rect.lowerLeftOffset.y);
}

void LoadScenes::CreateTable() {
    DbUse use = CreateDataBase();
    GameDatabase::CreateSceneTable(*use, gameObjectName);
}

void LoadScenes::ClickImageLoadScenes() {
    Engine& e = engine();
    StoreContentPos();
    gameObjectName = object().name;
    // The list is a member and is rebuilt on every tap; without the clearing, a table dropped
    // since the last tap would still count as present.
    listTableName.clear();
    try {
        // Declared inside the try block, so this use is closed before the purchase or the table
        // creation opens its own.
        DbUse use = CreateDataBase();
        DbReader& names = use->GetTablesName();
        while (names.Read()) {
            listTableName.push_back(names.GetString("name"));
        }
    } catch (const std::exception& error) {
        UIManager::ShowSaveFailed(e, "cannot open " + gameObjectName +
                                         ": the saved scenes cannot be read (" + error.what() +
                                         "); nothing changed");
        return;
    }
    auto has = [this](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), gameObjectName) != names.end();
    };
    bool isCost = has(costCoinScenes);
    bool hasTable = has(listTableName);
    // A paid scene's table doubles as the proof of purchase: once it exists, the scene opens
    // without another debit.
    if (isCost && !hasTable) {
        if (UIManager* home = e.FindComponent<UIManager>(); home && home->PayingRefused()) {
            return;
        }
        // Kept outside the try block because the refusal is shown only after the transaction and
        // the database use have ended.
        bool refused = false;
        try {
            // The debit and the unlock together, or neither.
            DbUse use = CreateDataBase();
            DbTransaction transaction(*use, "the purchase of " + gameObjectName);
            std::int32_t gold = GameDatabase::ReadGold(*use);
            // A wallet of exactly 1000 is enough and ends at 0, while 999 would give -1 and is
            // refused. On refusal nothing is written or committed.
            refused = gold - kScenePrice < 0;
            if (!refused) {
                GameDatabase::WriteGold(*use, gold - kScenePrice);
                GameDatabase::CreateSceneTable(*use, gameObjectName);
                transaction.Commit();
            }
        } catch (const std::exception& error) {
            UIManager::ShowSaveFailed(e, "cannot buy " + gameObjectName + ": " + error.what() +
                                             "; no coins were taken");
            // The label is set back to the stored amount, as the purchase did not go through.
            if (UIManager* home = e.FindComponent<UIManager>()) {
                home->ShowStoredWallet();
            }
            return;
        }
        if (refused) {
            Text& refusal = e.GetByTag(HomeNames::kNoGoldText).Require<Text>();
            // Full opacity is set with a duration of 0, then the second call fades the text out
            // over 1.5 seconds; in the other order the message would not fade from full.
            refusal.CrossFadeAlpha(1, 0, true);
            refusal.CrossFadeAlpha(0, kRefusalFadeSeconds, true);
            return;
        }
        e.LoadScreen(gameObjectName);
        return;
    }
    if (!isCost && !hasTable) {
        try {
            CreateTable();
        } catch (const std::exception& error) {
            UIManager::ShowSaveFailed(e, "cannot open " + gameObjectName +
                                             ": its table cannot be "
                                             "created (" +
                                             error.what() + ")");
            return;
        }
    }
    e.LoadScreen(gameObjectName);
}

} // namespace ph
