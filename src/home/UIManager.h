#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// Controller of the home screen "Start". On load it makes sure the ads object
// exists; on start it initialises the ads SDK, shows the wallet (creating its
// row on first run: 900 + 300 × tables), puts coin icons on the paid gallery
// entries, sorts the opened scenes into the completed and in-progress lists
// (table names in byte order), decides the timed reward and restores the
// gallery's scroll position; with no scene table yet it shows the guide's
// entry overlay. Its actions serve the settings panel (erase all) and the
// timed reward (300 coins, or 900 after a rewarded advert, every 3 hours).

#include "database/DbAccess.h"
#include "database/DbUse.h"
#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"
#include "rewards/AdsManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ph {

class UIManager : public Behaviour {
    PH_COMPONENT(UIManager)
public:
    static constexpr std::int32_t kTimeRewardCoins = 300;
    static constexpr std::int32_t kTimeRewardTripleCoins = 900;
    static constexpr int kTimeRewardCoinsFlown = 6;
    static constexpr int kTimeRewardTripleCoinsFlown = 10;
    static constexpr std::int64_t kTimeRewardHours = 3;

    void OnLoad() override;
    void OnStart() override;
    void OnUpdate() override;
    ScreenNeeds Needs(const std::string& screenName) const override;

    // [SECTION] Button actions
    void SettingButton();
    void CloseSetting();
    void DeleteAllDataButton();
    void TimeRewardButton();
    void CloseTimeReward();
    void GetTimeReward();
    void WatchAdsToGetTimeReward();
    void TimeRewardThreeTime();

    ObjectRef imageOfTemplate; // setting: template of one list entry (with an image)

private:
    std::string chapterDBPath;
    NotCloned<std::unique_ptr<DbAccess>> chapterDB;
    std::vector<std::string> listTabelName; // the database's tables, in byte order

public:
    std::vector<std::string> costCoinScenes; // the paid scenes (set on start)
    ObjectRef coinImageIcon;                 // setting: template of a paid entry's coin icon

private:
    ComponentRef<AdsManager> adsManager;

public:
    ObjectRef adsObjectTemplate; // setting: template of the ads object

private:
    ObjectRef getCoinButtons;
    ObjectRef textLessTime;
    Vec3 fPosition{0, 0, 0};

public:
    ObjectRef enterGuildeTemplate; // setting: template of the guide's entry overlay

    const std::vector<std::string>& tableNames() const { return listTabelName; }
    // The start-up ran to its end. Until it has, the paying controls (the
    // reward panel, its collections, buying a scene) are refused for the visit.
    bool startedFully() const { return setUpDone; }
    // True (logged once a visit) when a paying control is refused: the
    // start-up did not finish, so what the wallet and the reward hold is unknown.
    bool PayingRefused();

    // What the gift shows while it is not due: "2 h 14 min", "14 min"
    // (minutes rounded up, never below 0).
    static std::string TimeLeftText(std::int64_t seconds);

    // Says on the home screen that a change could not be saved (the text
    // tagged "SaveFailedText" shown, then faded) and records it for the exit
    // status; why is logged as an error.
    static void ShowSaveFailed(Engine& engine, const std::string& why);
    // The wallet as stored, on the label tagged "ScoreText"; logged when it
    // cannot be read.
    void ShowStoredWallet();

private:
    // The bootstrap into chapterDBPath and chapterDB, as a scoped use: closed
    // when the returned use goes.
    DbUse CreateDataBase();
    void InitialScore();
    void InitialCoinTag();
    void LoadDataOfScene();
    // Lists each opened scene as completed or in progress, from its rows.
    void SortScenes(DbAccess& db);
    // Each gallery entry's progress, tick and price (GalleryBadges).
    void ShowGalleryBadges();
    void SetContentPos();
    void EnterGuilde();
    void LoadGuildeSence();
    void TimeReward();
    void GetTimeRewardAdsGift();
    // Pays a collection once (TwoStoreChange); false when it could not be
    // saved (said on screen, nothing changed).
    bool Collect(std::int32_t coins, int coinsFlown);
    static void SlidePanel(SceneObject& panel, float dx);

    // The gift's time left, on the text tagged "GiftTimeLeft" and the panel's
    // "TextLessTime" ("Free coins again in 2 h 14 min"); empty while it is due.
    void ShowTimeLeft();

    bool setUpDone = false;          // OnStart ran to its end
    bool refusalLogged = false;      // the refusal of the paying controls has been logged
    float adsRewardRetrySeconds = 0; // real seconds until the next try of a failed advert reward
    // When the three hours of a reward not yet due started (UTC ticks); none while it is due.
    std::optional<std::int64_t> rewardClockUtcTicks;
    std::int64_t shownMinutesLeft = -2;        // what the texts show; -1 due, -2 not yet shown
    std::optional<std::string> lessTimeDesign; // "TextLessTime"'s text in the screen data
};

} // namespace ph
