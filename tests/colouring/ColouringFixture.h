#pragma once
// A colouring screen opened headless on the shipped assets, with helpers to
// seed the database, tap palette buttons and tap parts through the camera.

#include "app/Autoplay.h"
#include "colouring/ButtonX.h"
#include "colouring/GameManager.h"
#include "database/GameDatabase.h"
#include "database/SqlQuote.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ph::test {

struct SceneRow {
    int id;
    std::string object;
    std::string material;
    int state;
};

class ColouringFixture : public ::testing::Test {
protected:
    void SetUp() override { KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3); }

    // The home screen's part: the wallet row with `gold` coins and the scene's table.
    void SeedDatabase(const std::string& scene, int gold = 1000,
                      const std::vector<SceneRow>& rows = {}) {
        GameDatabase::PrepareScene(scene);
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        GameDatabase::WriteGold(*db, gold);
        for (const SceneRow& r : rows) {
            Insert(*db, scene, r);
        }
        db->CloseSqlConnection();
    }
    static void Insert(DbAccess& db, const std::string& scene, const SceneRow& r) {
        GameDatabase::InsertSceneRow(db, scene, r.id, r.object, r.material, r.state);
    }
    std::vector<SceneRow> Rows(const std::string& scene) {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        std::vector<SceneRow> rows;
        DbReader& reader = db->ReadFullTable(scene);
        while (reader.Read()) {
            rows.push_back({reader.GetInt32("id"), reader.GetString("object"),
                            reader.GetString("material"), reader.GetInt32("state")});
        }
        db->CloseSqlConnection();
        return rows;
    }
    int Gold() { return GameDatabase::WalletGold(); }

    // Opens the screen and runs its first frame (the start).
    GameManager& Open(const std::string& scene) {
        h.Open(scene);
        h.Step();
        gm = h.engine.FindComponent<GameManager>();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }

    std::vector<SceneObject*> Buttons() {
        std::vector<SceneObject*> alive;
        for (SceneObject* b : h.engine.FindAllByTag("ColorButton")) {
            if (!b->pendingDestroy()) {
                alive.push_back(b);
            }
        }
        return alive;
    }
    // The palette button standing for a material name.
    SceneObject* ButtonFor(const std::string& material) {
        for (SceneObject* b : Buttons()) {
            Color swatch = b->GetInChildren<Image>().at(2)->color;
            for (std::size_t i = 0; i < gm->allColors.size(); ++i) {
                if (ColorExactlyEqual(gm->allColors[i], swatch) &&
                    gm->allMaterials[i]->name == material) {
                    return b;
                }
            }
        }
        return nullptr;
    }
    void Select(const std::string& material) {
        SceneObject* b = ButtonFor(material);
        ASSERT_NE(b, nullptr) << "no button for " << material;
        b->Get<Button>()->Click();
    }
    MeshRenderer* Part(const std::string& name) {
        for (const ComponentRef<MeshRenderer>& rRef : gm->allMeshRenderer) {
            MeshRenderer* r = rRef.get();
            if (!r) {
                continue;
            }
            if (r->object().name == name) {
                return r;
            }
        }
        ADD_FAILURE() << "no part " << name;
        return nullptr;
    }
    // A screen point on the part; when the camera cannot see it, the camera is
    // moved round the model (as a player turning the view) until it can.
    bool PointOnPart(const std::string& name, Vec2& p) {
        MeshRenderer* part = Part(name);
        Transform& camera = h.engine.FindByTag("MainCamera")->transform;
        for (int turn = 0; turn < 16; ++turn) {
            if (Autoplay::ScreenPointOnPart(h.engine, *part, p, false)) {
                return true;
            }
            camera.RotateAround({0, 0, 0}, kUp, 22.5f);
        }
        return false;
    }
    // Taps the part where the camera sees it (on any of its slots).
    void TapPart(const std::string& name) {
        Vec2 p;
        ASSERT_TRUE(PointOnPart(name, p)) << name << " not in view";
        h.Tap(p);
    }
    const Color& SlotColour(const std::string& part, std::size_t slot) {
        return Part(part)->materials.at(slot).color;
    }
    bool ColliderOn(const std::string& part) {
        return Part(part)->object().Get<Collider>()->enabled;
    }
    std::string ProgressText() { return h.engine.FindByTag("ProgressText")->Get<Text>()->text; }

    GameHarness h;
    GameManager* gm = nullptr;
};

} // namespace ph::test
