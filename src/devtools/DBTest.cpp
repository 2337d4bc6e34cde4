#include "devtools/DBTest.h"

#include "database/DbTestActions.h"
#include "platform/core/Engine.h"
#include "platform/core/ImmediateGui.h"

namespace ph {

void DBTest::OnGui() {
    ImmediateGui& gui = engine().gui();
    if (gui.Button("CreateDataBase")) {
        CreateDataBase();
    }
    if (gui.Button("CreateTable")) {
        CreateTable();
    }
    if (gui.Button("InsertData")) {
        InsertData();
    }
    if (gui.Button("UpdateData")) {
        UpdateData();
    }
    if (gui.Button("DeleteData")) {
        DeleteData();
    }
    if (gui.Button("DeleteAllData")) {
        DeleteAllData();
    }
    if (gui.Button("FindData")) {
        FindData();
    }
    if (gui.Button("SeleteData多种查询")) {
        SeleteData();
    }
    gui.Label(NameLabel());
    gui.Label(AgeLabel());
    gui.Label(ExpLabel());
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
