/*
 * Runs the home screen: its wallet label, scene lists, settings panel and three-hour coin reward.
 * The start step fills the members in a fixed order, paid scenes first, then the wallet, coin
 * icons, table names and lists, and sets setUpDone last; the paying actions test that flag through
 * PayingRefused. The reward's payers go through Collect, which stores the coins before it touches
 * the screen. rewardClockUtcTicks ties the reward together: TimeReward sets it at start, Collect
 * renews it, and ShowTimeLeft turns it into text as frames pass.
 */
#include "home/UIManager.h"

#include "home/ImportedGallery.h"

#include "database/GameDatabase.h"
#include "database/SaveFailures.h"
#include "database/StartTime.h"
#include "home/GalleryBadges.h"
#include "home/HomeNames.h"
#include "home/PaidScenes.h"
#include "home/TwoStoreChange.h"
#include "platform/ads/AdsObject.h"
#include "platform/ads/Advert.h"
#include "platform/base/Log.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "rewards/GetItemObject.h"

#include <algorithm>
#include <cstdlib>

namespace ph {

namespace {

constexpr const char* kFinishSprite = "FinishSprite/Finish";
constexpr const char* kCaptureSprite = "CaptureSprite/";
constexpr float kSaveFailedFadeSeconds = 3.0f;
constexpr float kRewardRetrySeconds = 1.0f; // between tries of a failed advert reward
constexpr std::int64_t kTicksPerHour = Clock::kTicksPerSecond * 3600;

// The image's sprite from the built-in resources; none when missing.
// The picture is decoded when it is first drawn: the lists' pictures wait
// in a panel that most starts never open.
void ShowSprite(Image& image, const std::string& path) {
    // The empty name doubles as a signal: SortScenes tests for it to fall back on ImportedGallery.
    image.sprite = BuiltInResources::Has<Sprite>(path) ? path : "";
}

// The choice is the same on each call for an unchanged object, so the image SortScenes tests for
// an empty sprite is the one ShowSprite has just set.
Image& ImageOf(SceneObject& o) {
    if (Image* own = o.Get<Image>()) {
        return *own;
    }
    if (Image* inside = o.GetFirstInChildren<Image>()) {
        return *inside;
    }
    return o.Require<Image>(); // throws, naming the object
}

// The first active descendant, depth-first, the object itself not counted.
SceneObject* FirstActiveDescendant(SceneObject& o) {
    for (SceneObject* child : o.children()) {
        if (child->activated()) {
            return child;
        }
    }
    return nullptr;
}

// Ticks and offset come from one clock reading, so they belong together when TimeReward later
// decodes the text back to UTC.
std::string NowAsStartTime() {
    ClockReading now = Clock::Now();
    return StartTime::ToText(StartTime::Encode(now.LocalTicks(), now.utcOffsetSeconds));
}

void StoreStartTime() {
    KeyValueStore::SetString(std::string(GameDatabase::kStartTimeKey), NowAsStartTime());
}

} // namespace

// Names what the screen must provide. kGiftTimeLeft is not among the tags: ShowTimeLeft looks that
// text up itself and does without it when it is absent.
ScreenNeeds UIManager::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {
        HomeNames::kNoGoldText,     HomeNames::kScoreText,        HomeNames::kHomeSceneButton,
        HomeNames::kCompletedImage, HomeNames::kIncompletedImage, HomeNames::kHomeScene,
        HomeNames::kSettingPanel,   HomeNames::kGetCoinButtons,   HomeNames::kTextLessTime,
        HomeNames::kTimeRewardTag,  HomeNames::kTimeRewardPanel,  HomeNames::kCanvas,
        HomeNames::kSaveFailedText};
    if (!imageOfTemplate) {
        needs.missingSettings.push_back("imageOfTemplate");
    }
    if (!coinImageIcon) {
        needs.missingSettings.push_back("coinImageIcon");
    }
    if (!enterGuildeTemplate) {
        needs.missingSettings.push_back("enterGuildeTemplate");
    }
    return needs;
}

DbUse UIManager::CreateDataBase() {
    return DbUse(chapterDBPath, chapterDB);
}

// The move is relative, so an opening slide must be matched by one closing slide of the same
// width; a second slide the same way would carry the panel a further width.
void UIManager::SlidePanel(SceneObject& panel, float dx) {
    panel.Require<UiRect>().Slide(dx);
}

// [SECTION] Start-up

void UIManager::OnLoad() {
    // Must come before OnStart, which looks the ads object up by its tag and requires its
    // AdsManager.
    AdsObject::CloneIfMissing(engine(), adsObjectTemplate);
    ImportedGallery::AddEntries(engine()); // before any start step reads the gallery
}

// The order matters. costCoinScenes is read by InitialCoinTag and SortScenes; the coin icons must
// exist before SortScenes hides those of opened scenes; and the badges need the table names
// LoadDataOfScene collects. An exception on the way leaves setUpDone false, and with it the paying
// controls refused.
void UIManager::OnStart() {
    Engine& e = engine();
    setUpDone = false;
    InitializeAds([] {});
    adsManager = &e.GetByTag(AdsObject::kTag).Require<AdsManager>();
    costCoinScenes = PaidSceneList();
    // A fade of zero seconds hides the text at once; the object stays active, so a later fade can
    // bring it back.
    e.GetByTag(HomeNames::kNoGoldText).Require<Text>().CrossFadeAlpha(0, 0, true);
    e.GetByTag(HomeNames::kSaveFailedText).Require<Text>().CrossFadeAlpha(0, 0, true);
    InitialScore();
    InitialCoinTag();
    // LoadDataOfScene appends, so names from an earlier start would otherwise be listed twice.
    listTabelName.clear();
    LoadDataOfScene();
    ShowGalleryBadges();
    TimeReward();
    SetContentPos();
    setUpDone = true;
}

bool UIManager::PayingRefused() {
    if (setUpDone) {
        return false;
    }
    // GetTimeRewardAdsGift can ask again each frame while an advert reward waits, so without this
    // flag the log would fill with the same line.
    if (!refusalLogged) {
        refusalLogged = true;
        Log::Error("UIManager: the home screen's start did not finish, so the wallet and the "
                   "timed reward are unknown: buying and the reward are refused for this visit");
    }
    return true;
}

// Logging and recording come first, so the failure is kept even on a screen that has no notice
// text.
void UIManager::ShowSaveFailed(Engine& engine, const std::string& why) {
    Log::Error(why);
    SaveFailures::Record(why);
    if (SceneObject* notice = engine.FindByTag(HomeNames::kSaveFailedText)) {
        if (Text* text = notice->Get<Text>()) {
            // OnStart left the text at alpha 0, so it is set to full at once and then faded out
            // over three seconds; without the first call there would be nothing to fade.
            text->CrossFadeAlpha(1, 0, true);
            text->CrossFadeAlpha(0, kSaveFailedFadeSeconds, true);
        }
    }
}

// Called by Collect after a failed payment, to put the label back in line with the database. It
// catches its own errors so that a second failure cannot replace the one being reported.
void UIManager::ShowStoredWallet() {
    try {
        DbUse use = CreateDataBase();
        std::int32_t gold = GameDatabase::ReadGold(*use);
        engine().GetByTag(HomeNames::kScoreText).Require<Text>().text = std::to_string(gold);
    } catch (const std::exception& e) {
        Log::Error(std::string("UIManager: cannot read the wallet back: ") + e.what());
    }
}

void UIManager::InitialScore() {
    std::int32_t gold = 0;
    {
        DbUse use = CreateDataBase();
        // A change a stopped run left half-way is finished or dropped first,
        // so the wallet and the timed reward below are what is stored.
        TwoStoreChange::Resolve(*use);
        // The row has to be there before the gold is read from it on a first run.
        GameDatabase::EnsureWalletRow(*use);
        gold = GameDatabase::ReadGold(*use);
    }
    engine().GetByTag(HomeNames::kScoreText).Require<Text>().text = std::to_string(gold);
}

// Gallery entries are matched to paid scenes by object name, so renaming an entry in the screen
// data loses its coin icon. Every paid entry gets one here; SortScenes then hides it for scenes
// that already have a table.
void UIManager::InitialCoinTag() {
    std::vector<SceneObject*> entries = engine().FindAllByTag(HomeNames::kHomeSceneButton);
    for (const std::string& name : costCoinScenes) {
        for (SceneObject* entry : entries) {
            if (entry->name == name) {
                engine().Clone(*coinImageIcon, entry);
            }
        }
    }
}

void UIManager::LoadDataOfScene() {
    {
        DbUse use = CreateDataBase();
        DbReader& names = use->GetTablesName();
        while (names.Read()) {
            listTabelName.push_back(names.GetString("name"));
        }
        // The wallet's table is there already, since InitialScore ran earlier, so one name means
        // that no scene has been opened. With the wallet and one scene the count is 2 and the
        // lists are built.
        if (listTabelName.size() >= 2) {
            SortScenes(*use);
        }
    }
    // Tested again outside the block, so the database is closed before the guide's overlay is
    // made.
    if (listTabelName.size() < 2) {
        EnterGuilde();
    }
}

void UIManager::SortScenes(DbAccess& db) {
    Engine& e = engine();
    // Returns null when no gallery entry bears the table's name, as for the wallet's own table;
    // the callers below check for it, or hand the null on to ImportedGallery.
    auto galleryEntry = [&e](const std::string& name) -> SceneObject* {
        for (SceneObject* entry : e.FindAllByTag(HomeNames::kHomeSceneButton)) {
            if (entry->name == name) {
                return entry;
            }
        }
        return nullptr;
    };
    for (const std::string& t : listTabelName) {
        // Counts the rows whose state column holds the finished value. One such row is enough to
        // list the scene as completed; a count of 0 makes it in progress, except for the wallet's
        // table, which is not listed.
        DbReader& count = db.SelectCount(t, GameDatabase::kStateColumn,
                                         std::to_string(GameDatabase::kStateFinished));
        count.Read();
        std::int32_t finished = count.GetInt32(0);
        if (finished != 0) {
            SceneObject* item =
                e.Clone(*imageOfTemplate, &e.GetByTag(HomeNames::kCompletedImage), true);
            item->name = t;
            SceneObject* entry = galleryEntry(t);
            if (entry) {
                // For a table named Cat the path is FinishSprite/FinishCat; an in-progress Cat
                // uses CaptureSprite/Cat instead.
                ShowSprite(ImageOf(*entry), kFinishSprite + t);
            }
            ShowSprite(ImageOf(*item), kFinishSprite + t);
            // No built-in picture was found under that name, so ImportedGallery is asked to fill
            // the list item, and the gallery entry too if there is one.
            if (ImageOf(*item).sprite.empty()) {
                ImportedGallery::ShowInList(*item, entry, true);
                if (entry) {
                    ImportedGallery::ShowInList(*entry, entry, true);
                }
            }
        } else if (t != GameDatabase::kScoreTable) {
            SceneObject* item =
                e.Clone(*imageOfTemplate, &e.GetByTag(HomeNames::kIncompletedImage), true);
            item->name = t;
            ShowSprite(ImageOf(*item), kCaptureSprite + t);
            if (ImageOf(*item).sprite.empty()) {
                ImportedGallery::ShowInList(*item, galleryEntry(t), false);
            }
        }
        // A paid scene that has a table has been opened before, so its coin mark goes. Only the
        // image of the entry's first active child is switched off; the child object itself stays
        // active.
        for (const std::string& paid : costCoinScenes) {
            if (paid != t) {
                continue;
            }
            if (SceneObject* entry = galleryEntry(t)) {
                if (SceneObject* icon = FirstActiveDescendant(*entry)) {
                    if (Image* image = icon->Get<Image>()) {
                        image->enabled = false;
                    }
                }
            }
        }
    }
}

void UIManager::ShowGalleryBadges() {
    // The badges only tell; a database that cannot be read for them leaves
    // them as they are and the start-up goes on.
    try {
        DbUse use = CreateDataBase();
        GalleryBadges::Show(engine(), *use, listTabelName);
    } catch (const std::exception& e) {
        Log::Error(std::string("UIManager: the gallery's progress cannot be read: ") + e.what());
    }
}

// Restores the stored scroll position. The top key decides: without it the layout from the screen
// data stays, while a missing bottom alone counts as 0. Only the y values are replaced, so the
// content keeps its width.
void UIManager::SetContentPos() {
    const std::string yMax(GameDatabase::kYMaxKey), yMin(GameDatabase::kYMinKey);
    if (!KeyValueStore::HasKey(yMax)) {
        return;
    }
    float top = KeyValueStore::GetFloat(yMax);
    float bottom = KeyValueStore::GetFloat(yMin, 0);
    auto& rect = engine().GetByTag(HomeNames::kHomeScene).Require<UiRect>();
    rect.upperRightOffset = Vec2(rect.upperRightOffset.x, top);
    rect.lowerLeftOffset = Vec2(rect.lowerLeftOffset.x, bottom);
}

// [SECTION] The guide's entry

void UIManager::EnterGuilde() {
    SceneObject* overlay =
        engine().Clone(*enterGuildeTemplate, &engine().GetByTag(HomeNames::kCanvas));
    if (Button* button = overlay->GetFirstInChildren<Button>()) {
        button->AddListener([this] { LoadGuildeSence(); });
    } else {
        Log::Error("UIManager: the guide's entry overlay '" + overlay->name + "' has no button");
    }
    const std::string key(GameDatabase::kGuideKey);
    // Written only when absent, so a value stored by an earlier visit is kept.
    if (!KeyValueStore::HasKey(key)) {
        KeyValueStore::SetInt(key, 0);
    }
}

// The table is created before the screen is loaded, and the use ends with the try block, so the
// database is closed by then. On failure the player stays on the home screen with the notice.
void UIManager::LoadGuildeSence() {
    try {
        DbUse use = CreateDataBase();
        GameDatabase::CreateSceneTable(*use, GameDatabase::kGuideScene);
    } catch (const std::exception& error) {
        ShowSaveFailed(engine(), std::string("cannot open the guide's scene: its table cannot be "
                                             "created (") +
                                     error.what() + ")");
        return;
    }
    engine().LoadScreen(GameDatabase::kGuideScene);
}

// [SECTION] Settings

void UIManager::SettingButton() {
    SlidePanel(engine().GetByTag(HomeNames::kSettingPanel), Canvas::kReferenceWidth);
}

void UIManager::CloseSetting() {
    SlidePanel(engine().GetByTag(HomeNames::kSettingPanel), -Canvas::kReferenceWidth);
}

void UIManager::DeleteAllDataButton() {
    try {
        DbUse use = CreateDataBase();
        // Erases the tables found at start; the list is not read again here.
        TwoStoreChange::EraseAll(*use, listTabelName);
    } catch (const std::exception& e) {
        ShowSaveFailed(engine(), std::string("cannot erase the saved game: ") + e.what() +
                                     "; nothing was erased");
        return;
    }
    // Loading the home screen anew runs the start steps again, which rebuild the wallet, the lists
    // and the reward's clock from the emptied stores.
    engine().LoadScreen(AdsManager::kHomeScreen);
}

// [SECTION] Timed reward

void UIManager::TimeReward() {
    // Decides whether the reward is due. Either the collect buttons or the waiting text is hidden,
    // and rewardClockUtcTicks stays empty exactly when the reward is due, which is how
    // ShowTimeLeft tells the two cases apart.
    Engine& e = engine();
    rewardClockUtcTicks.reset();
    // -2 matches no computed value, so the next ShowTimeLeft is sure to write the texts.
    shownMinutesLeft = -2;
    getCoinButtons = &e.GetByTag(HomeNames::kGetCoinButtons);
    textLessTime = &e.GetByTag(HomeNames::kTextLessTime);
    Image& badge = e.GetByTag(HomeNames::kTimeRewardTag).Require<Image>();
    badge.CrossFadeAlpha(0, 0, true);
    const std::string key(GameDatabase::kStartTimeKey);
    if (KeyValueStore::HasKey(key)) {
        std::optional<std::int64_t> stored = StartTime::FromText(KeyValueStore::GetString(key));
        std::optional<std::int64_t> utc =
            stored ? StartTime::DecodeUtcTicks(*stored) : std::nullopt;
        if (utc) {
            ClockReading now = Clock::Now();
            // Both sides get the current offset, so it cancels out and the difference is the true
            // time between the two moments, even if the time zone changed since the start was
            // stored.
            std::int64_t storedLocal = *utc + now.utcOffsetSeconds * Clock::kTicksPerSecond;
            std::int64_t elapsed = std::llabs(now.LocalTicks() - storedLocal);
            // Whole hours count: with a start at 10:00, 12:59 gives 2 and is not due, 13:00 gives
            // 3 and is.
            if (elapsed / kTicksPerHour >= kTimeRewardHours) {
                textLessTime->Deactivate();
                badge.CrossFadeAlpha(1, 0, true);
                ShowTimeLeft();
                return;
            }
            // The stored start is kept, so leaving and reopening the screen does not restart the
            // wait.
            rewardClockUtcTicks = *utc;
        } else {
            Log::Warning("UIManager: the stored start time '" + KeyValueStore::GetString(key) +
                         "' is not a date; the three hours start again now");
            StoreStartTime();
        }
    } else {
        StoreStartTime();
    }
    if (!rewardClockUtcTicks) { // the three hours start now
        rewardClockUtcTicks = Clock::Now().UtcTicks();
    }
    getCoinButtons->Deactivate();
    ShowTimeLeft();
}

// Rounds up: 8040 seconds give 134 minutes, "2 h 14 min", and 8041 give 135, "2 h 15 min".
// Negative input counts as 0 and gives "0 min".
std::string UIManager::TimeLeftText(std::int64_t seconds) {
    std::int64_t minutes =
        (std::max<std::int64_t>(seconds, 0) + 59) / 60; // a started minute counts
    if (minutes < 60) {
        return std::to_string(minutes) + " min";
    }
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

void UIManager::ShowTimeLeft() {
    std::int64_t secondsLeft = -1; // -1: due
    if (rewardClockUtcTicks) {
        std::int64_t elapsed = std::llabs(Clock::Now().UtcTicks() - *rewardClockUtcTicks);
        // Held at 0 while a clock is set, because -1 is reserved for a reward that is due. With 46
        // minutes gone, 10800 - 2760 leaves 8040 seconds.
        secondsLeft = std::max<std::int64_t>(
            (kTimeRewardHours * kTicksPerHour - elapsed) / Clock::kTicksPerSecond, 0);
    }
    // The texts change once a minute: nothing is made in the frames between.
    std::int64_t minutesLeft = secondsLeft < 0 ? -1 : (secondsLeft + 59) / 60;
    // The rounding matches TimeLeftText, so a skipped update is one that would have written the
    // same words.
    if (minutesLeft == shownMinutesLeft) {
        return;
    }
    shownMinutesLeft = minutesLeft;
    std::string left = secondsLeft < 0 ? "" : TimeLeftText(secondsLeft);
    if (SceneObject* gift = engine().FindByTag(HomeNames::kGiftTimeLeft)) {
        if (Text* text = gift->Get<Text>()) {
            text->text = left;
        }
    }
    if (Text* text = textLessTime ? textLessTime->Get<Text>() : nullptr) {
        // The designed text is saved before the first overwrite; later it could no longer be read
        // from the label, and it is what the label shows again while the reward is due.
        if (!lessTimeDesign) {
            lessTimeDesign = text->text;
        }
        text->text = left.empty() ? *lessTimeDesign : "Free coins again in " + left;
    }
}

void UIManager::TimeRewardButton() {
    if (PayingRefused()) {
        return;
    }
    SlidePanel(engine().GetByTag(HomeNames::kTimeRewardPanel), Canvas::kReferenceWidth);
}

void UIManager::CloseTimeReward() {
    SlidePanel(engine().GetByTag(HomeNames::kTimeRewardPanel), -Canvas::kReferenceWidth);
}

void UIManager::GetTimeReward() {
    if (PayingRefused()) {
        return;
    }
    // Set before Collect, which lets the coins fly from this point.
    fPosition = Vec3(engine().input.pointerPosition(), 0);
    Collect(kTimeRewardCoins, kTimeRewardCoinsFlown);
}

void UIManager::WatchAdsToGetTimeReward() {
    AdsManager* ads = adsManager.get();
    // The refusal is tested first, so no advert is shown for a reward that could not be paid.
    // Nothing is paid here: OnUpdate picks the reward up once the AdsManager reports it due to
    // this object.
    if (PayingRefused() || !ads || !ads->ShowRewardedFor(object(), "the triple timed reward")) {
        return;
    }
    fPosition = Vec3(engine().input.pointerPosition(), 0);
}

void UIManager::OnUpdate() {
    GetTimeRewardAdsGift();
    ShowTimeLeft();
}

void UIManager::GetTimeRewardAdsGift() {
    // Only the reward this screen asked for, consumed once its coins are
    // stored: a failed write keeps it for another try a second later.
    AdsManager* ads = adsManager.get();
    // PayingRefused stands last so that its log line is written only when a reward is really
    // waiting. A refused reward is not marked as paid.
    if (!ads || !ads->RewardDueTo(object()) || PayingRefused()) {
        return;
    }
    // Starts at 0, so the first try is made at once; after a failure the counter is set to 1 and
    // runs down in real seconds before the next.
    adsRewardRetrySeconds -= engine().time.realSeconds;
    if (adsRewardRetrySeconds > 0) {
        return;
    }
    if (Collect(kTimeRewardTripleCoins, kTimeRewardTripleCoinsFlown)) {
        // Only after Collect has stored the coins; called earlier, a failed write would lose the
        // player's reward.
        ads->RewardPaid();
    } else {
        adsRewardRetrySeconds = kRewardRetrySeconds;
    }
}

void UIManager::TimeRewardThreeTime() {
    if (PayingRefused()) {
        return;
    }
    Collect(kTimeRewardTripleCoins, kTimeRewardTripleCoinsFlown);
}

bool UIManager::Collect(std::int32_t coins, int coinsFlown) {
    Engine& e = engine();
    std::int32_t gold = 0;
    try {
        DbUse use = CreateDataBase();
        // The coins and the new start time are passed in one call, so the payment and the restart
        // of the wait are stored together. The returned gold is what the label shows.
        gold = TwoStoreChange::ClaimReward(*use, coins, NowAsStartTime());
    } catch (const std::exception& error) {
        ShowSaveFailed(e, "cannot pay the timed reward of " + std::to_string(coins) +
                              " coins: " + error.what() + "; nothing was paid");
        ShowStoredWallet();
        return false;
    }
    if (GetItemObject* fly = GetItemObject::Instance(e)) {
        fly->GetItem(coinsFlown, Vec2(fPosition));
    } else {
        Log::Error("UIManager: the home screen has no coin layer (GetItemObject)");
    }
    e.GetByTag(HomeNames::kScoreText).Require<Text>().text = std::to_string(gold);
    // From here the screen is put into the waiting state TimeReward would set up: buttons hidden,
    // text shown, clock running from now. The reset to -2 makes ShowTimeLeft write "3 h 0 min" at
    // once.
    getCoinButtons->Deactivate();
    textLessTime->Activate();
    rewardClockUtcTicks = Clock::Now().UtcTicks();
    shownMinutesLeft = -2;
    ShowTimeLeft();
    e.GetByTag(HomeNames::kTimeRewardTag).Require<Image>().CrossFadeAlpha(0, 0, true);
    CloseTimeReward();
    return true;
}

} // namespace ph
