#pragma once
// The game's only way to SQLite: one connection to one database file. Every
// operation builds one SQL text from its arguments, runs it as one prepared
// statement and returns the access object's own reader. A statement without
// result columns (CREATE, INSERT, UPDATE, DELETE, DROP) has been carried out
// completely when the call returns; a query's rows are stepped as the reader
// advances.
//
// Values are copied into the text as given: callers pass numbers as decimal
// text and text values already quoted with SqlQuote. SelectWhere alone quotes
// its values itself.
//
// Use: construct (opens) -> queries, each read completely before the next ->
// CloseSqlConnection. A closed access object is not reopened; make a new one.

#include "database/DbReader.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ph {

class DbAccess {
    // Field and operation names are fixed by the game's design; do not rename.
public:
    // Opens nothing; every query raises DbError until OpenDB succeeds.
    DbAccess() = default;
    // Calls OpenDB(connectionString).
    explicit DbAccess(std::string_view connectionString);
    // Releases whatever is still held, without the disconnect log line.
    ~DbAccess();
    DbAccess(const DbAccess&) = delete;
    DbAccess& operator=(const DbAccess&) = delete;

    // connectionString is "URI=file:" followed by the path of the database file.
    // Opens the file for reading and writing, creating an empty database when
    // none exists, with a busy timeout (a statement waits up to two seconds for
    // another connection's lock; SetLockWait changes it) and without SQLite's per-call connection
    // mutex (an access object is used by one thread at a time), and logs "Connected to
    // db,连接数据库成功！". Raises nothing: a failure is written to the debug log and leaves the
    // object without a connection. The SQLite connection itself comes from DbConnections,
    // which keeps it open for the next access object to the same file.
    void OpenDB(std::string_view connectionString);
    // Finalizes the held statement, drops the reader, closes the connection (hands
    // it back to DbConnections) and logs "Disconnected from db.关闭数据库！" - every
    // time, even with nothing open.
    void CloseSqlConnection();
    bool IsOpen() const { return dbConnection != nullptr; }
    // How long a statement waits for another connection's lock before it fails
    // with "database is locked" (= 2 s). Applies to the open connection and to
    // any later OpenDB of this object.
    void SetLockWait(std::chrono::milliseconds wait);

    // Runs sqlQuery, which must hold a single statement (a tail of blanks,
    // semicolons or comments is allowed). The previous statement is finalized
    // first and the previous reader stops being readable. SQLite's errors are
    // raised as DbError with SQLite's message, the database file and the
    // statement.
    DbReader& ExecuteQuery(std::string_view sqlQuery);

    using Texts = std::vector<std::string>;

    DbReader& ReadFullTable(std::string_view tableName);
    DbReader& InsertInto(std::string_view tableName, const Texts& values);
    DbReader& ReplaceInto(std::string_view tableName, const Texts& values);
    // SET cols[0] = colsvalues[0], cols[i] =colsvalues[i] ... WHERE selectkey = selectvalue
    // (with a trailing blank). Surplus cols entries are ignored.
    DbReader& UpdateInto(std::string_view tableName, const Texts& cols, const Texts& colsvalues,
                         std::string_view selectkey, std::string_view selectvalue);
    DbReader& UpdateInto(std::string_view tableName, const Texts& cols, const Texts& colsvalues,
                         std::string_view selectkey, std::string_view selectvalue,
                         std::string_view selectkey2, std::string_view selectvalue2);
    // WHERE cols[0] = colsvalues[0] or cols[i] = colsvalues[i] ...
    DbReader& Delete(std::string_view tableName, const Texts& cols, const Texts& colsvalues);
    DbReader& InsertIntoSpecific(std::string_view tableName, const Texts& cols,
                                 const Texts& values);
    DbReader& DeleteContents(std::string_view tableName);
    DbReader& CreateTable(std::string_view name, const Texts& col, const Texts& colType);
    DbReader& DeleteTable(std::string_view tableName);
    // WHERE col[0]operation[0]'values[0]'  AND col[i]operation[i]'values[i]' ...
    // Each value is quoted with SqlQuote.
    DbReader& SelectWhere(std::string_view tableName, const Texts& items, const Texts& col,
                          const Texts& operation, const Texts& values);
    // WHERE col = values
    DbReader& Select(std::string_view tableName, std::string_view col, std::string_view values);
    // WHERE col operation values, with no blanks added.
    DbReader& Select(std::string_view tableName, std::string_view col, std::string_view operation,
                     std::string_view values);
    DbReader& SelectOrderASC(std::string_view tableName, std::string_view col);
    DbReader& SelectOrderDESC(std::string_view tableName, std::string_view col);
    DbReader& SelectCount(std::string_view tableName);
    DbReader& SelectCount(std::string_view tableName, std::string_view col, std::string_view value);
    // The file's tables in ascending byte order of name (one column, name).
    DbReader& GetTablesName();
    // One row, one column: the number of tables of the file.
    DbReader& GetTableCount();

    // The text most recently handed to ExecuteQuery (also when it failed).
    const std::string& LastStatement() const { return lastStatement; }

private:
    void ReleaseStatement();
    void ReleaseConnection();

    // Open after a successful OpenDB; null before and after CloseSqlConnection.
    sqlite3* dbConnection = nullptr;
    // The statement of the most recent query; finalized by the next query and by the close.
    sqlite3_stmt* dbCommand = nullptr;
    // The reader of the most recent query, reading dbCommand.
    DbReader reader;
    std::string lastStatement;
    std::string dbPath; // the open file, named in errors
    std::chrono::milliseconds lockWait{2000};
};

} // namespace ph
