// Imported scenes in the home screen's gallery: after the shipped entries,
// named on their tiles, opened like any free scene and listed in progress once
// opened; deleted only on a confirmed second tap, which drops table and files.

#include "HomeFixture.h"

#include "home/HomeNames.h"
#include "home/ImportedGallery.h"
#include "importing/ImportedScenes.h"
#include "importing/ModelImport.h"
#include "platform/storage/Files.h"
#include "platform/ui/Button.h"

#include <filesystem>

namespace ph::test {
namespace {

class ImportedGalleryTest : public HomeFixture {
protected:
    std::string ImportPig() {
        std::filesystem::copy_file(std::string(PH_SOURCE_ASSETS) + "/models/small.glb",
                                   source / "my pig.glb");
        return ModelImport::Import(source / "my pig.glb").name;
    }
    TempDir source;
};

TEST_F(ImportedGalleryTest, ListedAfterTheShippedScenesAndOpenedLikeThem) {
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    std::string name = ImportPig();
    Open();
    std::vector<SceneObject*> entries = h.engine.FindAllByTag(HomeNames::kHomeSceneButton);
    ASSERT_FALSE(entries.empty());
    SceneObject* entry = entries.back();
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(entry->Get<Text>()->text, "my pig");
    EXPECT_EQ(entry->Get<Image>()->sprite, "") << "a plain tile: no picture is drawn for it";
    // Imported scenes are free: no coins are taken, and its table is there.
    int gold = Gold();
    entry->Get<Button>()->Click();
    h.Step(3);
    EXPECT_EQ(h.engine.activeScreenName(), name);
    EXPECT_EQ(Gold(), gold);
    h.Open("Start");
    h.Step();
    SceneObject* listed = nullptr;
    for (SceneObject* item : h.engine.GetByTag(HomeNames::kIncompletedImage).children()) {
        listed = item->name == name ? item : listed;
    }
    ASSERT_NE(listed, nullptr) << "in the in-progress list";
    // Its list tile is lettered with its name like its gallery tile, not left blank.
    ASSERT_NE(listed->Get<Text>(), nullptr);
    EXPECT_EQ(listed->Get<Text>()->text, "my pig");
    ASSERT_NE(Entry(name), nullptr);
    EXPECT_EQ(listed->Get<Text>()->fontSize, Entry(name)->Get<Text>()->fontSize);
    EXPECT_LT(listed->Get<Image>()->color.b + listed->Get<Image>()->color.r, 2.0f)
        << "a plain tile, not the white of a missing picture";
}

TEST_F(ImportedGalleryTest, PicturesDrawnAtImportAreShownWithItsName) {
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    std::string name = ImportPig();
    std::string circle =
        Files::ReadAllText(std::string(PH_SOURCE_ASSETS) + "/resources/Sprites/Circle.png");
    h.data.Write("imports/" + name + "/Capture.png", circle);
    h.data.Write("imports/" + name + "/Finish.png", circle);
    Open();
    SceneObject* entry = Entry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Get<Image>()->sprite, "imports/" + name + "/Capture");
    EXPECT_EQ(entry->Get<Text>()->text, "my pig");
    // Its table makes it an in-progress entry, shown with the same picture.
    SceneObject* listed = nullptr;
    for (SceneObject* item : h.engine.GetByTag(HomeNames::kIncompletedImage).children()) {
        listed = item->name == name ? item : listed;
    }
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Get<Image>()->sprite, "imports/" + name + "/Capture");
    EXPECT_EQ(listed->Get<Text>()->text, "my pig");
}

TEST_F(ImportedGalleryTest, DeletedOnlyOnAConfirmedSecondTap) {
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    std::string name = ImportPig();
    Open();
    SceneObject* control = h.engine.FindByName(ImportedGallery::kDeleteName);
    ASSERT_NE(control, nullptr);
    control->Get<Button>()->Click();
    EXPECT_EQ(control->Get<Text>()->text, "Delete?");
    EXPECT_EQ(ImportedScenes::List().size(), 1u);
    // Asked again after the confirmation has lapsed: still only a question.
    h.Step(4 * 60, 1.0f / 60);
    control->Get<Button>()->Click();
    EXPECT_EQ(ImportedScenes::List().size(), 1u);
    control->Get<Button>()->Click();
    h.Step();
    EXPECT_TRUE(ImportedScenes::List().empty());
    std::vector<std::string> tables = Tables();
    EXPECT_EQ(std::find(tables.begin(), tables.end(), name), tables.end()) << "its table dropped";
    EXPECT_FALSE(std::filesystem::exists(ImportedScenes::PathOf(name)));
    EXPECT_FALSE(std::filesystem::exists(ImportedScenes::PathOf(name + ".json")));
    EXPECT_EQ(h.engine.FindAllByTag(HomeNames::kHomeSceneButton).back()->name == name, false);
}

} // namespace
} // namespace ph::test
