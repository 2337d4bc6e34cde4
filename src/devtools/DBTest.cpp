#include "devtools/DBTest.h"

#include "database/DbTestActions.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/ImmediateGui.h"

#include <utility>

namespace ph {

void DBTest::OnGui() {
    ImmediateGui& gui = engine().gui();
    // Each button's action; an error it raises is shown below the labels (and
    // logged) instead of leaving labels that look like a result.
    const std::pair<const char*, void (DBTest::*)()> actions[] = {
        {"CreateDataBase", &DBTest::CreateDataBase},
        {"CreateTable", &DBTest::CreateTable},
        {"InsertData", &DBTest::InsertData},
        {"UpdateData", &DBTest::UpdateData},
        {"DeleteData", &DBTest::DeleteData},
        {"DeleteAllData", &DBTest::DeleteAllData},
        {"FindData", &DBTest::FindData},
        {"SeleteData多种查询", &DBTest::SeleteData},
    };
    for (const auto& [caption, action] : actions) {
        if (gui.Button(caption)) {
            Run(caption, action);
        }
    }
    gui.Label(NameLabel());
    gui.Label(AgeLabel());
    gui.Label(ExpLabel());
    if (!lastError.empty()) {
        gui.Label(ErrorLabel());
    }
}

void DBTest::Run(const char* caption, void (DBTest::*action)()) {
    try {
        (this->*action)();
        lastError.clear();
    } catch (const std::exception& e) {
        lastError = std::string(caption) + " failed: " + e.what();
        Log::Error("DBTest: " + lastError);
    }
}

std::string DBTest::ErrorLabel() const {
    return "error: " + lastError;
}

void DBTest::CreateDataBase() {
    DbTestActions::CreateDataBase(appDBPath, db);
}
void DBTest::CreateTable() {
    DbTestActions::CreateTable(appDBPath, db);
}
void DBTest::InsertData() {
    DbTestActions::InsertData(appDBPath, db);
}
void DBTest::UpdateData() {
    DbTestActions::UpdateData(appDBPath, db);
}
void DBTest::DeleteData() {
    DbTestActions::DeleteData(appDBPath, db);
}
void DBTest::DeleteAllData() {
    DbTestActions::DeleteAllData(appDBPath, db);
}

void DBTest::FindData() {
    // A failed find (no row with id 1) leaves the labels as they were.
    DbTestActions::Found found = DbTestActions::FindData(appDBPath, db);
    names = found.name;
    age = found.age;
    exp = found.exp;
}

void DBTest::SeleteData() {
    DbTestActions::SelectData(appDBPath, db);
}

std::string DBTest::NameLabel() const {
    return "name:" + names.value_or("");
}
std::string DBTest::AgeLabel() const {
    return "age:" + std::to_string(age);
}
std::string DBTest::ExpLabel() const {
    return "exp:" + DbTestActions::FloatText(exp);
}

} // namespace ph
