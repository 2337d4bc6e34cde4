/*
 * Base class for the home screen tests: it seeds the game database, opens the screen through the
 * harness and reads the outcome back from the live objects or the stored data. The usual order is
 * to seed with Sql and Scene, call Open, then use the readers, which look objects up afresh on
 * each call and so keep working after a reload. Each database helper opens its own connection and
 * closes it before returning, so none is held between calls. The member ui stays null until Open
 * has found the manager.
 */
#pragma once
// The shipped home screen "Start" opened headless, optionally with a gallery
// of every scene Scene1..Scene48 (a fixture copy of the screen), with helpers
// to seed the database and read what the screen shows.

#include "database/GameDatabase.h"
#include "home/UIManager.h"
#include "platform/core/Clock.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "support/GameHarness.h"
#include "support/ScriptedAdProvider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace ph::test {

class HomeFixture : public ::testing::Test {
protected:
    // Pins the clock so results do not depend on the day of the run. A derived fixture that
    // overrides this has to call it first.
    void SetUp() override { Clock::SetFixed(Clock::ReadingOf({2026, 6, 1, 12, 0, 0}, 3600)); }
    // Runs SQL on the game database before the screen opens (sqlite3 style).
    void Sql(const std::string& statements) {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery(statements);
        db->CloseSqlConnection();
    }
    // Makes the scene's table with one row per state, ids counting from 0: {1, 2} gives row 0 in
    // state 1 and row 1 in state 2. An empty list still makes the table, which is how a scene
    // bought but not yet painted is seeded.
    void Scene(const std::string& name, const std::vector<int>& states) {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        GameDatabase::CreateSceneTable(*db, name);
        int id = 0;
        for (int state : states) {
            GameDatabase::InsertSceneRow(*db, name, id++, "Part", "Mat", state);
        }
        db->CloseSqlConnection();
    }
    std::vector<std::string> Tables() {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        std::vector<std::string> names;
        // The reader is borrowed from db, so the names are copied out before the connection
        // closes.
        DbReader& r = db->GetTablesName();
        while (r.Read()) {
            names.push_back(r.GetString("name"));
        }
        db->CloseSqlConnection();
        return names;
    }
    // Reads the stored wallet, whereas Score() reads the text on screen; a test can compare the
    // two.
    int Gold() { return GameDatabase::WalletGold(); }
    // The shipped screen, or a copy whose gallery holds Scene1..Scene48.
    void Open(bool fullGallery = false) {
        if (fullGallery) {
            std::ifstream in(std::string(PH_SOURCE_ASSETS) + "/screens/Start.json");
            nlohmann::json screen = nlohmann::json::parse(in);
            nlohmann::json* content = nullptr;
            // Depth-first search with a stack of the child arrays still to visit. The pointers
            // stay good because the tree is not changed until the search is over.
            std::vector<nlohmann::json*> walk{&screen["objects"]};
            while (!walk.empty() && !content) {
                nlohmann::json* at = walk.back();
                walk.pop_back();
                for (nlohmann::json& o : *at) {
                    if (o.value("tag", "") == "HomeScene") {
                        content = &o;
                    } else if (o.contains("children")) {
                        walk.push_back(&o["children"]);
                    }
                }
            }
            ASSERT_NE(content, nullptr);
            // Taken by value, because the next line replaces the array it came from. The 48
            // entries are copies of this one and differ only in name.
            nlohmann::json entry = (*content)["children"][0];
            (*content)["children"] = nlohmann::json::array();
            for (int n = 1; n <= 48; ++n) {
                entry["name"] = "Scene" + std::to_string(n);
                (*content)["children"].push_back(entry);
            }
            h.assets.Write("screens/Start.json", screen.dump());
            h.UseFixtureAssets();
        }
        h.Open("Start");
        h.Step();
        // Looked up again on each Open, so that ui belongs to the screen just loaded.
        ui = h.engine.FindComponent<UIManager>();
        ASSERT_NE(ui, nullptr);
    }
    std::vector<std::string> ListOf(const std::string& tag) {
        std::vector<std::string> names;
        for (SceneObject* c : h.engine.GetByTag(tag).children()) {
            names.push_back(c->name);
        }
        return names;
    }
    SceneObject* Entry(const std::string& name) {
        for (SceneObject* e : h.engine.FindAllByTag("HomeSceneButton")) {
            if (e->name == name) {
                return e;
            }
        }
        return nullptr;
    }
    // The entry's coin icon shows: its child with an enabled image (the
    // progress and the tick are the design's children ahead of it).
    bool CoinShown(const std::string& name) {
        // A missing entry or icon also reads as not shown.
        SceneObject* e = Entry(name);
        SceneObject* icon = e ? e->FindChild("CoinIcon") : nullptr;
        return icon && icon->Get<Image>()->enabled;
    }
    std::string Score() { return h.engine.GetByTag("ScoreText").Get<Text>()->text; }
    // 0 while the panel is in place, plus or minus 1080 once it has slid a screen width aside.
    float PanelX(const std::string& tag) {
        return h.engine.FindByTag(tag)->Get<UiRect>()->upperRightOffset.x;
    }
    bool GuideShown() { return h.engine.FindByName("GuideEntry") != nullptr; }

    GameHarness h;
    // Declared after h, so the harness is built before the provider is installed.
    ScriptedAdProvider& network = ScriptedAdProvider::Install();
    UIManager* ui = nullptr;
};

} // namespace ph::test
