#include "devtools/DBTest.h"

#include "devtools/DbTestActions.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/ImmediateGui.h"

#include <string_view>
#include <utility>

namespace ph {

namespace {
constexpr const char* kNamePrefix = "name:";
constexpr const char* kAgePrefix = "age:";
constexpr const char* kExpPrefix = "exp:";
constexpr const char* kErrorPrefix = "error: ";
} // namespace

// [SECTION] The console

void DBTest::OnGui() {
    ImmediateGui& gui = engine().gui();
    // Each button's action; an error it raises is shown below the labels (and
    // logged) instead of leaving labels that look like a result.
    // The captions are built once (the pass draws them every frame).
    static const std::pair<std::string, void (DBTest::*)()> actions[] = {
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
            Run(caption.c_str(), action);
        }
    }
    gui.Label(Compose(kNamePrefix, names ? std::string_view(*names) : std::string_view()));
    gui.Label(Compose(kAgePrefix, std::to_string(age)));
    gui.Label(Compose(kExpPrefix, DbTestActions::FloatText(exp)));
    if (!lastError.empty()) {
        gui.Label(Compose(kErrorPrefix, lastError));
    }
}

const std::string& DBTest::Compose(const char* prefix, std::string_view value) {
    label_.assign(prefix).append(value);
    return label_;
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
    return kErrorPrefix + lastError;
}

// [SECTION] The buttons' actions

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

// [SECTION] The labels

std::string DBTest::NameLabel() const {
    return kNamePrefix + names.value_or("");
}
std::string DBTest::AgeLabel() const {
    return kAgePrefix + std::to_string(age);
}
std::string DBTest::ExpLabel() const {
    return kExpPrefix + DbTestActions::FloatText(exp);
}

} // namespace ph
