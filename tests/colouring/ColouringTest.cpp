// The colouring screen end to end on the small model (Scene1): set-up and
// restore, selection, painting and saving, completion and its reward.
//
// The small model's parts and slots, in part order:
//   Body [PigPink, PigPink], Head [PigPink, Snout], Eyes [Eye], FrontLegs [Hoof],
//   BackLegs [Hoof], O'Brien's tail [Tail]  -> 8 slots, palette PigPink Snout Eye Hoof Tail.

#include "ColouringFixture.h"

#include "database/DbThread.h"
#include "database/SaveFailures.h"

#include "platform/3d/ParticleEffect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

namespace ph::test {
namespace {

const std::vector<std::string> kPalette = {"PigPink", "Snout", "Eye", "Hoof", "Tail"};
const char* kTail = "O'Brien's tail";

class ColouringTest : public ColouringFixture {
protected:
    std::vector<std::string> PaletteNames() {
        std::vector<std::string> names;
        for (const MaterialRef& m : gm->allMaterials) {
            names.push_back(m->name);
        }
        return names;
    }
    Text* Label(SceneObject* button) { return button->GetFirstInChildren<Text>(); }
    float Fill(SceneObject* button) { return button->GetInChildren<Image>().at(1)->fillAmount(); }
    // Paints every slot of the colour by tapping its grey parts (the next
    // colour, selected once it is finished, is left alone).
    void PaintColour(const std::string& material) {
        Select(material);
        for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
            MeshRenderer* part = partRef.get();
            if (!part) {
                continue;
            }
            for (const Material& slot : part->materials) {
                if (slot.name == material && ColorMatch(slot.color, Color::Grey())) {
                    TapPart(part->object().name);
                    break;
                }
            }
        }
    }
};

TEST_F(ColouringTest, AnEmptyTableRestoresNothing) {
    SeedDatabase("Scene1");
    Open("Scene1");
    EXPECT_EQ(PaletteNames(), kPalette);
    EXPECT_EQ(gm->allColornumber, 8);
    EXPECT_EQ(gm->id, 0);
    EXPECT_EQ(gm->numcent, 0);
    EXPECT_EQ(ProgressText(), "0.00%"); // as the screen data has it
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 5u);
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        EXPECT_EQ(Label(buttons[k])->text, std::to_string(k + 1));
        EXPECT_TRUE(
            ColorExactlyEqual(buttons[k]->GetInChildren<Image>()[2]->color, gm->allColors[k]));
        EXPECT_FALSE(ColorMatch(gm->allColors[k], Color::White()));
    }
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        if (!part) {
            continue;
        }
        for (const Material& slot : part->materials) {
            EXPECT_TRUE(ColorMatch(slot.color, Color::White())) << part->object().name;
        }
    }
    // 140 units a button, less one screen width.
    auto* container = h.engine.FindByTag("ButtonContent")->Get<UiRect>();
    EXPECT_FLOAT_EQ(container->upperRightOffset.x, 140.0f * 5 - 1080);
}

TEST_F(ColouringTest, SavedRowsRestoreSlotsProgressAndColliders) {
    SeedDatabase(
        "Scene1", 1000,
        {{0, "Body", "PigPink", 1}, {1, "Body", "PigPink", 1}, {2, "FrontLegs", "Hoof", 1}});
    Open("Scene1");
    EXPECT_EQ(gm->id, 3);
    EXPECT_EQ(ProgressText(), "37.50%");
    EXPECT_FLOAT_EQ(h.engine.FindByTag("ProgressBar")->Get<Slider>()->value(), 37.5f);
    EXPECT_FALSE(ColorMatch(SlotColour("Body", 0), Color::White()));
    EXPECT_FALSE(ColorMatch(SlotColour("Body", 1), Color::White()));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::White()));
    EXPECT_FALSE(ColliderOn("Body"));
    EXPECT_FALSE(ColliderOn("FrontLegs"));
    EXPECT_TRUE(ColliderOn("Head"));
    EXPECT_TRUE(ColliderOn("BackLegs"));
    EXPECT_EQ(Buttons().size(), 5u); // every colour still has a white slot

    // Hoof: two slots, one restored: the fill starts at a half and grows by a half.
    Select("Hoof");
    SceneObject* hoof = ButtonFor("Hoof");
    EXPECT_FLOAT_EQ(hoof->Get<ButtonX>()->progressOfOneColor, 0.5f);
    EXPECT_FLOAT_EQ(Fill(hoof), 0.5f);
    ObjectRef hoofRef = hoof;
    TapPart("BackLegs"); // the colour is finished: its button is removed with the frame
    EXPECT_FALSE(hoofRef);
    EXPECT_EQ(ProgressText(), "50.00%");
}

// New rows are numbered after the largest stored id, not at the row count: a
// table whose ids repeat (logged once) or skip never gets an id twice.
TEST_F(ColouringTest, NewRowsTakeTheIdAfterTheLargestStoredOne) {
    struct Case {
        std::vector<int> ids;
        int next;
        bool duplicated;
    };
    for (const Case& c : {Case{{0, 0, 1}, 2, true}, Case{{0, 5}, 6, false}, Case{{4, 4}, 5, true},
                          Case{{-3}, 0, false}}) {
        SCOPED_TRACE(testing::PrintToString(c.ids));
        {
            std::string path;
            std::unique_ptr<DbAccess> db;
            GameDatabase::CreateDataBase(path, db);
            db->ExecuteQuery("DROP TABLE IF EXISTS Scene1");
            db->CloseSqlConnection();
        }
        std::vector<SceneRow> rows;
        for (int rowId : c.ids) {
            rows.push_back({rowId, "Head", "Snout", 1});
        }
        SeedDatabase("Scene1", 1000, rows);
        h.ClearLogs();
        Open("Scene1");
        EXPECT_EQ(gm->id, c.next);
        std::size_t warnings = 0;
        for (const std::string& line : h.logs()) {
            warnings += line.find("holds a duplicated id") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, c.duplicated ? 1u : 0u);
        Select("Hoof");
        TapPart("FrontLegs");
        ASSERT_EQ(Rows("Scene1").size(), c.ids.size() + 1);
        EXPECT_EQ(Rows("Scene1").back().id, c.next);
    }
}

// A colour whose every slot was saved loses its button at the restore; a row
// naming a slot the part does not have colours nothing.
TEST_F(ColouringTest, ARestoredColourWithNoWhiteSlotLeftLosesItsButton) {
    SeedDatabase("Scene1", 1000,
                 {{0, "FrontLegs", "Hoof", 1}, {1, "BackLegs", "Hoof", 1}, {2, "Body", "Hoof", 1}});
    Open("Scene1");
    EXPECT_EQ(ButtonFor("Hoof"), nullptr);
    EXPECT_EQ(Buttons().size(), 4u);
    EXPECT_FALSE(ColliderOn("FrontLegs"));
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::White()));
    EXPECT_TRUE(ColliderOn("Body"));
}

TEST_F(ColouringTest, SelectingAThenB) {
    SeedDatabase("Scene1");
    Open("Scene1");
    Select("PigPink");
    SceneObject* a = ButtonFor("PigPink");
    EXPECT_TRUE(ColorMatch(Label(a)->color, Color::White()));
    EXPECT_FLOAT_EQ(a->transform.localScale().x, 1.3f);
    EXPECT_FLOAT_EQ(a->GetInChildren<UiRect>()[2]->object().transform.localScale().x, 0.9f);
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::Grey()));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 1), Color::White()));
    EXPECT_FLOAT_EQ(Fill(a), 0.0f);

    Select("Hoof");
    SceneObject* b = ButtonFor("Hoof");
    EXPECT_TRUE(ColorMatch(Label(a)->color, Color::Black()));
    EXPECT_FLOAT_EQ(a->transform.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(a->GetInChildren<UiRect>()[2]->object().transform.localScale().x, 1.0f);
    EXPECT_TRUE(ColorMatch(Label(b)->color, Color::White()));
    for (const char* part : {"Body", "Head"}) {
        EXPECT_TRUE(ColorMatch(SlotColour(part, 0), Color::White())) << part;
    }
    EXPECT_TRUE(ColorMatch(SlotColour("FrontLegs", 0), Color::Grey()));
    EXPECT_TRUE(ColorMatch(SlotColour("BackLegs", 0), Color::Grey()));

    // Re-tapping keeps the selection.
    Select("Hoof");
    EXPECT_TRUE(ColorMatch(Label(b)->color, Color::White()));
}

TEST_F(ColouringTest, TapsPaintOnlyGreySlotsAndSaveEachOne) {
    SeedDatabase("Scene1");
    Open("Scene1");
    Select("Snout");
    TapPart("Body"); // white: nothing happens
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::White()));
    EXPECT_TRUE(ColliderOn("Body"));
    EXPECT_TRUE(Rows("Scene1").empty());

    TapPart("Head"); // its Snout slot is painted, its PigPink slot stays white
    EXPECT_TRUE(ColorExactlyEqual(SlotColour("Head", 1), gm->allColors[1]));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::White()));
    EXPECT_TRUE(ColliderOn("Head"));
    EXPECT_EQ(ProgressText(), "12.50%");
    ASSERT_EQ(Rows("Scene1").size(), 1u);
    EXPECT_EQ(Rows("Scene1")[0].object, "Head");
    EXPECT_EQ(Rows("Scene1")[0].material, "Snout");
    EXPECT_EQ(gm->aud->playCount(), 1);

    // Snout is finished: its button goes at the end of the frame, and the next
    // colour (Eye, after it in the palette) is selected with its parts grey.
    EXPECT_EQ(ButtonFor("Snout"), nullptr);
    EXPECT_EQ(Buttons().size(), 4u);
    EXPECT_TRUE(ColorMatch(Label(ButtonFor("Eye"))->color, Color::White()));
    EXPECT_TRUE(ColorMatch(SlotColour("Eyes", 0), Color::Grey()));
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::White()));
    EXPECT_TRUE(ColliderOn("Head")) << "its last white slot was not painted";

    Select("PigPink");
    SceneObject* pink = ButtonFor("PigPink");
    TapPart("Body"); // both slots of Body: two thirds of the colour
    EXPECT_NEAR(Fill(pink), 2.0f / 3.0f, 1e-6);
    TapPart("Head"); // Head's last white slot: now its collider goes off
    EXPECT_FALSE(ColliderOn("Head"));
    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].id, i);
        EXPECT_EQ(rows[i].state, 1);
    }
}

TEST_F(ColouringTest, AFinishedColourSelectsTheNextOneOnThePartJustPainted) {
    SeedDatabase("Scene1");
    Open("Scene1");
    PaintColour("PigPink"); // Body, then Head: its Snout slot is still white
    ASSERT_EQ(ButtonFor("PigPink"), nullptr);
    EXPECT_TRUE(ColorMatch(Label(ButtonFor("Snout"))->color, Color::White()));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 1), Color::Grey()));
    EXPECT_TRUE(ColliderOn("Head")) << "a slot greyed by the next colour is not painted";
    TapPart("Head");
    EXPECT_TRUE(ColorExactlyEqual(SlotColour("Head", 1), gm->allColors[1]));
    EXPECT_FALSE(ColliderOn("Head"));
    EXPECT_EQ(Rows("Scene1").size(), 4u);
}

// A disk slower than a frame: the frames go on while a tap's row is written,
// the slot shows painted in the first frame after its commit, and the parts
// tapped meanwhile are painted after it, in turn, each once.
TEST_F(ColouringTest, FramesGoOnWhileATapIsSavedAndItShowsOnceSaved) {
    SeedDatabase("Scene1");
    Open("Scene1");
    Select("PigPink");
    h.afterFrame = nullptr; // the frames do not wait for the database thread
    std::promise<void> diskFree;
    std::shared_future<void> free = diskFree.get_future().share();
    DbThread::Run([free] { free.wait(); }); // the disk is busy until told

    TapPart("Body");
    TapPart("Head");
    TapPart("Body"); // already waiting: not a second time
    h.Step(10);
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::Grey()));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::Grey()));
    EXPECT_EQ(ProgressText(), "0.00%");
    EXPECT_EQ(gm->aud->playCount(), 0);

    diskFree.set_value();
    DbThread::WaitIdle(); // Body's two rows are on the disk
    ASSERT_EQ(Rows("Scene1").size(), 2u);
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::Grey()));
    h.Step(); // shown; Head's row goes to the database thread
    EXPECT_TRUE(ColorExactlyEqual(SlotColour("Body", 0), gm->allColors[0]));
    EXPECT_TRUE(ColorExactlyEqual(SlotColour("Body", 1), gm->allColors[0]));
    EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::Grey()));
    EXPECT_EQ(ProgressText(), "25.00%");
    DbThread::WaitIdle();
    h.Step();
    EXPECT_TRUE(ColorExactlyEqual(SlotColour("Head", 0), gm->allColors[0]));
    EXPECT_EQ(ProgressText(), "37.50%");
    h.Step(3);
    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 3u);
    const char* parts[] = {"Body", "Body", "Head"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].id, i);
        EXPECT_EQ(rows[i].object, parts[i]);
    }
}

TEST_F(ColouringTest, AQuotedPartNameIsSavedAndRestored) {
    SeedDatabase("Scene1");
    Open("Scene1");
    PaintColour("Tail");
    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].object, kTail);
    h.engine.LoadScreen("Scene1");
    h.Step(2);
    gm = h.engine.FindComponent<GameManager>();
    EXPECT_TRUE(ColorExactlyEqual(SlotColour(kTail, 0), gm->allColors[4]));
    EXPECT_EQ(ButtonFor("Tail"), nullptr);
    EXPECT_FALSE(ColliderOn(kTail));
}

TEST_F(ColouringTest, PaintingRemovesTheHintMarkerAboveThePart) {
    SeedDatabase("Scene1");
    Open("Scene1");
    SceneObject* canvas = h.engine.FindByTag("PointCanvas");
    auto marker = [&](const std::string& part) {
        MeshRenderer* r = Part(part);
        SceneObject* m = h.engine.CreateObject("Marker " + part, canvas);
        m->transform.SetPosition(r->object().transform.position() +
                                 Vec3(0, r->bounds().size.y + 1, 0));
        return ObjectRef(m);
    };
    ObjectRef front = marker("FrontLegs");
    ObjectRef back = marker("BackLegs");
    Select("Hoof");
    TapPart("FrontLegs");
    EXPECT_FALSE(front);
    EXPECT_TRUE(back);
}

TEST_F(ColouringTest, CompletionCelebratesOnceAndPaysTheFirstTime) {
    SeedDatabase("Scene1", 1000);
    Open("Scene1");
    auto* first = h.engine.FindByTag("CompleteFirst")->Get<UiRect>();
    Vec2 firstMin = first->lowerLeftOffset, firstMax = first->upperRightOffset;
    for (std::size_t i = 0; i + 1 < kPalette.size(); ++i) {
        PaintColour(kPalette[i]);
    }
    Select("Tail");
    Vec2 p;
    ASSERT_TRUE(PointOnPart(kTail, p));
    h.engine.input.PressFinger(0, p);
    h.Step(); // the last slot's row goes to the database thread: nothing shown yet
    EXPECT_EQ(ProgressText(), "87.50%");
    h.engine.input.ReleaseFinger(0);
    h.Step(); // saved: painted; its button is removed at the end of the frame
    EXPECT_EQ(ProgressText(), "100.00%");
    EXPECT_FALSE(gm->celeParticlesOrNot);
    h.Step(); // the frame after the removal stores the completion
    EXPECT_FALSE(gm->celeParticlesOrNot);
    h.Step(); // stored: celebrated
    EXPECT_TRUE(gm->celeParticlesOrNot);

    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.back().id, 8);
    EXPECT_EQ(rows.back().object, "finish");
    EXPECT_EQ(rows.back().material, "finish");
    EXPECT_EQ(rows.back().state, 2);
    EXPECT_EQ(Gold(), 1300);
    EXPECT_EQ(first->lowerLeftOffset, firstMin + Vec2(1080, 0));
    EXPECT_EQ(first->upperRightOffset, firstMax + Vec2(1080, 0));
    int played = 0;
    for (SceneObject* o : h.engine.FindAllByTag("CelebrationParticle")) {
        played += o->Get<ParticleEffect>()->playCount();
    }
    EXPECT_EQ(played, 5);
    EXPECT_FALSE(h.engine.FindByTag("AnimalsNoColor"));
    EXPECT_TRUE(h.engine.FindByTag("AnimalsAnimation"));
    EXPECT_FALSE(h.engine.FindByName("HomeButton"));
    EXPECT_FALSE(h.engine.FindByName("Scrollview"));

    // The model root turns at 5 degrees a second.
    Vec3 before = gm->allObject->transform.forward();
    h.Step(1, 2.0f);
    Vec3 after = gm->allObject->transform.forward();
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(before, after))), 10.0f, 1e-2);

    // A later visit celebrates again but writes and pays nothing.
    h.engine.LoadScreen("Scene1");
    h.Step(2); // the switch, then the start, whose restore removes every button
    gm = h.engine.FindComponent<GameManager>();
    EXPECT_FALSE(gm->celeParticlesOrNot);
    auto* notFirst = h.engine.FindByTag("CompleteNotFirst")->Get<UiRect>();
    Vec2 notFirstMin = notFirst->lowerLeftOffset;
    EXPECT_TRUE(Buttons().empty());
    h.Step(2); // the completion count, then the celebration
    EXPECT_TRUE(gm->celeParticlesOrNot);
    EXPECT_EQ(notFirst->lowerLeftOffset, notFirstMin - Vec2(1080, 0));
    EXPECT_EQ(Rows("Scene1").size(), 9u);
    EXPECT_EQ(Gold(), 1300);
}

// The celebration follows the stored completion: when the completion cannot
// be written, the scene stays as it is (the way home included) and tries again.
TEST_F(ColouringTest, ACompletionThatCannotBeStoredIsNotCelebratedAndIsRetried) {
    SeedDatabase("Scene1", 1000);
    Open("Scene1");
    for (std::size_t i = 0; i + 1 < kPalette.size(); ++i) {
        PaintColour(kPalette[i]);
    }
    auto wallet = [this](const char* statement) {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery(statement);
        db->CloseSqlConnection();
    };
    wallet("DELETE FROM Score"); // the wallet row is gone: the credit fails
    PaintColour("Tail");
    h.Step(30);
    EXPECT_FALSE(gm->celeParticlesOrNot);
    EXPECT_TRUE(h.engine.FindByName("HomeButton"));
    EXPECT_TRUE(h.engine.FindByName("Scrollview"));
    EXPECT_EQ(Rows("Scene1").size(), 8u); // the completion row was rolled back
    ASSERT_FALSE(h.errors().empty());
    EXPECT_NE(gm->lastSaveError.find("cannot record the completion of Scene1: no current row"),
              std::string::npos)
        << gm->lastSaveError;
    std::size_t firstTry = h.errors().size();
    h.Step(61); // a second try fails too
    ASSERT_GT(h.errors().size(), firstTry);
    // For the exit status: one failed save, however often it was tried.
    EXPECT_EQ(SaveFailures::All(), std::vector<std::string>{gm->lastSaveError});
    std::size_t tries = h.errors().size();

    wallet("INSERT INTO Score VALUES (0, 1000, 0, 0, 0)");
    h.Step(61); // the next try comes a second after the last
    EXPECT_TRUE(gm->celeParticlesOrNot);
    EXPECT_FALSE(h.engine.FindByName("HomeButton"));
    EXPECT_EQ(Rows("Scene1").size(), 9u);
    EXPECT_EQ(Gold(), 1300);
    EXPECT_GE(h.errors().size(), tries); // a try a second, not a try a frame
    EXPECT_LE(h.errors().size(), tries + 2 * 2);
}

// A slot is shown painted only once its row is stored; a tap after the
// database is usable again paints it with the next id.
TEST_F(ColouringTest, ASlotThatCannotBeSavedStaysGreyAndATapCanTryAgain) {
    SeedDatabase("Scene1", 1000, {{0, "Body", "PigPink", 1}});
    Open("Scene1");
    Select("Hoof");
    SceneObject* hoof = ButtonFor("Hoof");
    float fill = Fill(hoof);
    std::string progress = ProgressText();
    auto scene = [this](const char* statement) {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery(statement);
        db->CloseSqlConnection();
    };
    scene("ALTER TABLE Scene1 RENAME TO Kept"); // every insert now fails
    h.ClearLogs();
    TapPart("FrontLegs");
    EXPECT_TRUE(ColorMatch(SlotColour("FrontLegs", 0), Color::Grey()));
    EXPECT_FLOAT_EQ(Fill(hoof), fill);
    EXPECT_EQ(ProgressText(), progress);
    EXPECT_EQ(gm->aud->playCount(), 0);
    EXPECT_TRUE(ColliderOn("FrontLegs"));
    EXPECT_EQ(gm->id, 1);
    ASSERT_EQ(h.errors().size(), 1u);
    EXPECT_EQ(h.errors()[0],
              "cannot save the painted slot Hoof of 'FrontLegs' in table Scene1: no such table: "
              "Scene1 (database " +
                  h.data / "Scene.db" +
                  ", statement: INSERT INTO Scene1 VALUES (1, 'FrontLegs', "
                  "'Hoof', 1))");
    EXPECT_EQ(SaveFailures::All(), h.errors());

    scene("ALTER TABLE Kept RENAME TO Scene1");
    TapPart("FrontLegs");
    EXPECT_FALSE(ColorMatch(SlotColour("FrontLegs", 0), Color::Grey()));
    EXPECT_FLOAT_EQ(Fill(hoof), fill + 0.5f);
    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, 1);
    EXPECT_EQ(rows[1].object, "FrontLegs");
}

// One tap on Body paints its two PigPink slots: both rows are stored, or
// neither (a crash or a full disk never keeps half a tap).
TEST_F(ColouringTest, TheSlotsOfOneTapAreSavedTogetherOrNotAtAll) {
    SeedDatabase("Scene1");
    Open("Scene1");
    {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->ExecuteQuery("CREATE TRIGGER second BEFORE INSERT ON Scene1 WHEN NEW.id = 1 BEGIN "
                         "SELECT RAISE(ABORT, 'database or disk is full'); END");
        db->CloseSqlConnection();
    }
    Select("PigPink");
    TapPart("Body");
    EXPECT_TRUE(Rows("Scene1").empty());
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 0), Color::Grey()));
    EXPECT_TRUE(ColorMatch(SlotColour("Body", 1), Color::Grey()));
    EXPECT_EQ(gm->id, 0);
    EXPECT_TRUE(h.Logged("cannot save the painted slots PigPink, PigPink of 'Body' in table "
                         "Scene1: database or disk is full"));
}

// A set-up that stops half-way leaves the saved progress and the next row id
// unknown: the visit paints nothing and never completes.
TEST_F(ColouringTest, ASetUpThatFailsHalfWayPaintsAndCelebratesNothing) {
    GameDatabase::PrepareScene("Scene3"); // the wallet, but no Scene1 table
    Open("Scene1");
    EXPECT_NE(h.errors().at(0).find("no such table: Scene1"), std::string::npos);
    Select("Hoof");
    TapPart("FrontLegs");
    h.Step(3);
    EXPECT_TRUE(ColorMatch(SlotColour("FrontLegs", 0), Color::Grey()));
    EXPECT_FALSE(gm->celeParticlesOrNot);
    EXPECT_TRUE(h.Logged("painting is refused for this visit: the set-up of 'Scene1' did not "
                         "finish"));
    EXPECT_EQ(SaveFailures::All(), std::vector<std::string>{gm->lastSaveError});
}

// The guide's first step writes the key-value store during the set-up; a store
// that cannot reach the disk must not stop the set-up before the row count.
TEST_F(ColouringTest, AnUnwritableKeyValueStoreDoesNotStopTheSetUp) {
    SeedDatabase("Scene1", 1000, {{0, "Body", "PigPink", 1}, {1, "Body", "PigPink", 1}});
    KeyValueStore::DeleteAll();                                   // the guide has not begun
    std::filesystem::create_directory(h.data / "prefs.json.tmp"); // every write fails
    Open("Scene1");
    EXPECT_EQ(gm->id, 2);
    EXPECT_EQ(ProgressText(), "25.00%");
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey)), 1); // in memory
    EXPECT_TRUE(h.Logged("cannot save the preferences"));
    Select("Hoof");
    TapPart("FrontLegs");
    auto rows = Rows("Scene1");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].id, 2);
}

// A colouring screen that lacks an object or component the controller uses
// fails to load, naming what is missing, and the running screen stays.
TEST_F(ColouringTest, AScreenLackingWhatTheControllerUsesIsRejectedAtLoad) {
    namespace fs = std::filesystem;
    using nlohmann::json;
    // The screen's controller object, and a layout object by name.
    auto controller = [](json& screen) -> json& { return screen["objects"][0]; };
    auto named = [](json& layout, const std::string& name) -> json& {
        std::vector<json*> walk;
        for (json& o : layout["templates"]) {
            walk.push_back(&o);
        }
        while (!walk.empty()) {
            json* o = walk.back();
            walk.pop_back();
            if ((*o)["name"] == name) {
                return *o;
            }
            if (o->contains("children")) {
                for (json& child : (*o)["children"]) {
                    walk.push_back(&child);
                }
            }
        }
        throw std::runtime_error("no " + name + " in the layout");
    };
    struct Case {
        const char* name;
        const char* file; // below the assets directory
        std::function<void(json&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"no model root", "screens/Scene1.json", [](json& s) { s["objects"][1]["tag"] = "Herd"; },
         "GameManager': needs an object tagged 'Scene' in screen 'Scene1'"},
        {"no guide", "screens/Scene1.json", [&](json& s) { controller(s)["components"].erase(0); },
         "GameManager': needs a NewUserGuilde component on the same object in screen 'Scene1'"},
        {"renamed panel tag", "shared/colouring_layout.json",
         [&](json& l) { named(l, "CompleteFirst")["tag"] = "CompletedFirst"; },
         "GameManager': needs an object tagged 'CompleteFirst' in screen 'Scene1'"},
        // It would finish as it opens and pay for it.
        {"nothing to paint", "screens/Scene1.json",
         [](json& s) { s["objects"][1]["children"][0]["model"] = "models/empty.gltf"; },
         "GameManager': the model tagged 'Scene' ('Herd') has nothing to paint"},
    };
    for (const Case& c : cases) {
        GameHarness local;
        fs::copy(PH_SOURCE_ASSETS, local.assets.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        local.UseFixtureAssets();
        local.assets.Write("models/empty.gltf",
                           R"({"asset": {"version": "2.0"}, "nodes": [{"name": "Empty"}]})");
        local.Open("Scene3"); // a screen that has everything
        std::ifstream in(local.assets / c.file);
        json doc = json::parse(in);
        ASSERT_NO_THROW(c.edit(doc)) << c.name;
        local.assets.Write(c.file, doc.dump(1));
        try {
            local.Open("Scene1");
            ADD_FAILURE() << c.name << ": the screen opened";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(local.engine.activeScreenName(), "Scene3") << c.name;
    }
}

} // namespace
} // namespace ph::test
