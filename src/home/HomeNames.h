#pragma once
// The object tags the home screen's data provides ("Start"), as the home
// screen's code and its screen checks (Needs) look for them.

namespace ph {

struct HomeNames {
    static constexpr const char* kCanvas = "Canvas";                     // the top canvas
    static constexpr const char* kHomeScene = "HomeScene";               // the gallery's content
    static constexpr const char* kHomeSceneButton = "HomeSceneButton";   // each gallery entry
    static constexpr const char* kNoGoldText = "NoGoldText";             // "not enough coins"
    static constexpr const char* kSaveFailedText = "SaveFailedText";     // "could not save"
    static constexpr const char* kScoreText = "ScoreText";               // the wallet's label
    static constexpr const char* kCompletedImage = "CompletedImage";     // completed list
    static constexpr const char* kIncompletedImage = "IncompletedImage"; // in-progress list
    static constexpr const char* kSettingPanel = "SettingPanel";
    // The timed reward.
    static constexpr const char* kTimeRewardPanel = "TimeRewardPanel";
    static constexpr const char* kTimeRewardTag = "TimeRewardTag";   // the "ready" badge
    static constexpr const char* kGetCoinButtons = "GetCoinButtons"; // its two collect buttons
    static constexpr const char* kTextLessTime = "TextLessTime";     // "come back later"
    static constexpr const char* kGiftTimeLeft = "GiftTimeLeft";     // the gift's time left
    // The panels of the page and tab buttons.
    static constexpr const char* kHomePage = "Home";
    static constexpr const char* kMyCreation = "MyCreation";
    static constexpr const char* kIncompleted = "Incompleted";
    static constexpr const char* kCompleted = "Completed";
};

} // namespace ph
