/*
 * Runs the database tool's actions in sequence against a Test.db in a temporary data directory and
 * checks what each leaves behind. The path string and the connection are passed to every action
 * and carried from one to the next, so the order matters: the table must exist before a row is
 * inserted, and the row before it is updated or found. Log lines are captured to check what the
 * select action prints.
 */
#include "devtools/DbTestActions.h"
#include "database/DbError.h"
#include "database/DbTestSupport.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ph {
namespace {

// Each test gets its own data directory; the shipped Test.db comes from the assets.
class DbTestActionsTest : public ::testing::Test {
protected:
    // The paths are process-wide, so the old ones are saved before being replaced; TearDown puts
    // them back for later tests.
    void SetUp() override {
        savedData = Paths::DataPath();
        savedAssets = Paths::AssetsPath();
        Paths::SetDataPath(data);
        Paths::SetAssetsPath(PH_SOURCE_ASSETS);
    }
    void TearDown() override {
        Paths::SetDataPath(savedData);
        Paths::SetAssetsPath(savedAssets);
    }

    test::TempDir root;
    // Initialised from root, so it must stay declared after it.
    std::string data = root / "data";
    std::string savedData;
    std::string savedAssets;
    dbtest::LogCapture log;
};

TEST_F(DbTestActionsTest, InsertUpdateFindReadsTheUpdatedRow) {
    std::string appDBPath;
    std::unique_ptr<DbAccess> db;
    EXPECT_THROW(DbTestActions::InsertData(appDBPath, db), DbError); // no Role table yet
    EXPECT_EQ(appDBPath, data + "/Test.db");
    EXPECT_FALSE(std::filesystem::exists(data + "/Scene.db"));

    DbTestActions::CreateTable(appDBPath, db);
    // Creating the table a second time must not throw.
    DbTestActions::CreateTable(appDBPath, db);
    DbTestActions::InsertData(appDBPath, db);
    DbTestActions::UpdateData(appDBPath, db);
    EXPECT_EQ(db->LastStatement(),
              "UPDATE Role SET name = '已更新', lv =1, exp =1.1 WHERE id = 1 ");
    DbTestActions::Found found = DbTestActions::FindData(appDBPath, db);
    EXPECT_EQ(found.name, "已更新");
    // The update sets only name, lv and exp, so 32 is still the inserted age.
    EXPECT_EQ(found.age, 32);
    EXPECT_EQ(found.exp, 1.1f);
    EXPECT_EQ(DbTestActions::FloatText(found.exp), "1.1");
    EXPECT_EQ(DbTestActions::FloatText(666.78f), "666.78");

    // Drops what the earlier actions logged, so the comparison sees the lines of the select alone.
    log.lines.clear();
    DbTestActions::SelectData(appDBPath, db);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"Connected to db,连接数据库成功！", "1 已更新 32 1 1.1",
                                        "Disconnected from db.关闭数据库！"}));

    DbTestActions::DeleteAllData(appDBPath, db);
    EXPECT_THROW(DbTestActions::FindData(appDBPath, db), DbError);
    db.reset();
}

} // namespace
} // namespace ph
