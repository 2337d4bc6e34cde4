#pragma once
// The actions of the developer database console, on its own file Test.db with
// the sample table Role (id int, name text, age int, lv int, exp float). Each
// action takes the console's own fields: the path of its file and its access
// object. Every action but CreateDataBase bootstraps, runs its statements and
// closes; an error raised on the way leaves the connection open until the next
// action replaces the access object.

#include "database/DbAccess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ph {

class DbTestActions {
public:
    static constexpr std::string_view kFileName = "/Test.db";
    static constexpr std::string_view kTable = "Role";

    // The row read by FindData.
    struct Found {
        std::string name;
        std::int32_t age = 0;
        float exp = 0.0f;
    };

    // The bootstrap only: the connection stays open in db.
    static void CreateDataBase(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    static void CreateTable(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // INSERT INTO Role VALUES (1, 'Auther', 32, 8, 666.78)
    static void InsertData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // UPDATE Role SET name = '已更新', lv =1, exp =1.1 WHERE id = 1
    static void UpdateData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // DELETE FROM Role WHERE id = 1
    static void DeleteData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // DELETE FROM Role
    static void DeleteAllData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // name, age and exp of the first row with id 1; raises DbError when there is none.
    static Found FindData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);
    // Logs "id name age lv exp" for every row, by age descending.
    static void SelectData(std::string& appDBPath, std::unique_ptr<DbAccess>& db);

    // A float as the console's labels show it: up to 7 significant digits (666.78, 1.1).
    static std::string FloatText(float value);
};

} // namespace ph
