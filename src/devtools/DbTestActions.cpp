/*
 * Runs the sample statements behind the database console's buttons, each on a freshly opened
 * connection. CreateDataBase replaces the access object in db, so it has to come before the first
 * call through db; CloseSqlConnection then ends the use.
 */
#include "devtools/DbTestActions.h"

#include "database/GameDatabase.h"
#include "platform/base/Log.h"

#include <cstdio>

namespace ph {

void DbTestActions::CreateDataBase(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    GameDatabase::CreateDataBase(appDBPath, db, kFileName);
}

void DbTestActions::CreateTable(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    db->CreateTable(kTable, {"id", "name", "age", "lv", "exp"},
                    {"int", "text", "int", "int", "float"});
    db->CloseSqlConnection();
}

void DbTestActions::InsertData(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    // Values go into the statement as SQL text, which is why the name carries its own single
    // quotes while the numbers don't.
    db->InsertInto(kTable, {"1", "'Auther'", "32", "8", "666.78"});
    db->CloseSqlConnection();
}

void DbTestActions::UpdateData(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    db->UpdateInto(kTable, {"name", "lv", "exp"}, {"'已更新'", "1", "1.1"}, "id", "1");
    db->CloseSqlConnection();
}

void DbTestActions::DeleteData(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    db->Delete(kTable, {"id"}, {"1"});
    db->CloseSqlConnection();
}

void DbTestActions::DeleteAllData(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    db->DeleteContents(kTable);
    db->CloseSqlConnection();
}

DbTestActions::Found DbTestActions::FindData(std::string& appDBPath,
                                             std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    DbReader& reader = db->SelectWhere(kTable, {"name", "age", "exp"}, {"id"}, {"="}, {"1"});
    reader.Read();
    // The row is copied into found before the close, so the result doesn't depend on the reader or
    // its connection.
    Found found;
    found.name = reader.GetString("name");
    found.age = reader.GetInt32("age");
    found.exp = reader.GetFloat("exp");
    db->CloseSqlConnection();
    return found;
}

void DbTestActions::SelectData(std::string& appDBPath, std::unique_ptr<DbAccess>& db) {
    CreateDataBase(appDBPath, db);
    DbReader& reader = db->SelectOrderDESC(kTable, "age");
    // Read steps to the next row and returns false after the last, so an empty table logs nothing.
    while (reader.Read()) {
        Log::Info(std::to_string(reader.GetInt32("id")) + " " + reader.GetString("name") + " " +
                  std::to_string(reader.GetInt32("age")) + " " +
                  std::to_string(reader.GetInt32("lv")) + " " + FloatText(reader.GetFloat("exp")));
    }
    db->CloseSqlConnection();
}

std::string DbTestActions::FloatText(float value) {
    char text[32];
    // Seven significant digits hide the float's rounding: 666.78f is about 666.780029 and prints
    // as 666.78. Long results such as -1.234567e-38 still fit the buffer.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

} // namespace ph
