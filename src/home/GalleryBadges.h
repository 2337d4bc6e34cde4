#pragma once
// What each gallery entry of the home screen tells of the player's scene,
// besides its picture and coin icon (UIManager): the herd's progress on its
// text "Progress" ("34 %"; empty while the scene is untouched), a tick
// ("Tick") on a completed scene, and on a paid scene not bought yet its price
// ("1000") on the text "Price" of the coin icon's price tag ("PriceTag").
//
// The entry's "Progress" and "Tick" children are inactive in the screen data,
// so that the coin icon added at start is the entry's first active child when
// the bought scenes' icons are hidden; Show activates them afterwards.

#include <string>
#include <vector>

namespace ph {

class DbAccess;
class Engine;

class GalleryBadges {
public:
    static constexpr const char* kProgress = "Progress";
    static constexpr const char* kTick = "Tick";
    static constexpr const char* kPriceTag = "PriceTag";
    static constexpr const char* kPrice = "Price";

    // Fills every gallery entry (tagged "HomeSceneButton") from the scene
    // tables `tables` (the database's, read at start) through `db`. An entry
    // without one of the objects above just lacks that badge.
    static void Show(Engine& engine, DbAccess& db, const std::vector<std::string>& tables);
};

} // namespace ph
