/*
 * Turns table, column and value texts into SQL and runs them on one borrowed SQLite connection.
 * The builders check the list sizes they rely on, put together one statement and hand it to
 * ExecuteQuery, which releases the previous statement, compiles the new one, rejects extra
 * statements and runs it at once when it yields no columns. All of them share one command and one
 * reader, so each call ends the result of the call before it. Bad arguments and SQLite failures
 * leave as DbError, except in OpenDB, which logs them.
 */
#include "database/DbAccess.h"

#include "database/DbConnections.h"
#include "database/DbError.h"
#include "database/SqlQuote.h"
#include "platform/base/Log.h"
#include "platform/storage/DataWrites.h"

#include <climits>
#include <sqlite3.h>

namespace ph {

// [SECTION] Statement text helpers

namespace {

constexpr std::string_view kConnected = "Connected to db,连接数据库成功！";
constexpr std::string_view kDisconnected = "Disconnected from db.关闭数据库！";
// Reading an element the list does not have is an error raised before any text
// is built or run.
const std::string& At(const DbAccess::Texts& list, std::size_t index, std::string_view listName) {
    if (index >= list.size()) {
        throw DbError("index " + std::to_string(index) + " is outside the list " +
                      std::string(listName) + " of " + std::to_string(list.size()) + " entries");
    }
    return list[index];
}

// Only the letters of the text are folded, so the prefix must be given in lower case: "URI="
// matches "uri=", but a prefix "URI=" would match nothing.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// "URI=file:<path>" -> <path>. Raises DbError for any other form.
std::string PathOfConnectionString(std::string_view connectionString) {
    constexpr std::string_view uriKey = "uri=";
    constexpr std::string_view fileScheme = "file:";
    std::string_view rest = connectionString;
    // Blanks are skipped only in front of the key. " URI=file:/d/a.db" gives "/d/a.db", while a
    // blank after "file:" or at the end stays part of the path.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
    if (!StartsWithIgnoringAsciiCase(rest, uriKey)) {
        throw DbError("unsupported connection string \"" + std::string(connectionString) +
                      "\": expected URI=file:<path>");
    }
    rest.remove_prefix(uriKey.size());
    if (!StartsWithIgnoringAsciiCase(rest, fileScheme)) {
        throw DbError("unsupported connection string \"" + std::string(connectionString) +
                      "\": expected URI=file:<path>");
    }
    rest.remove_prefix(fileScheme.size());
    if (rest.empty()) {
        throw DbError("connection string \"" + std::string(connectionString) +
                      "\" names no database file");
    }
    return std::string(rest);
}

// Builds "<prefix>list[0]<sep>list[1]...<sep>list[n-1]".
void AppendJoined(std::string& text, const DbAccess::Texts& list, std::string_view separator) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += list[i];
    }
}

// Adds up the sizes first so that the text is allocated once. The parts are views, so what they
// point to must live until the call returns.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

// "UPDATE t SET c0 = v0, c1 =v1 ..." shared by both UpdateInto forms.
std::string UpdateSetList(std::string_view tableName, const DbAccess::Texts& cols,
                          const DbAccess::Texts& colsvalues) {
    // The order matters: the first check rules out an empty list, for which size() - 1 would wrap
    // round. The second proves that there is a column for each value; three values with two
    // columns raise "index 2 is outside the list cols of 2 entries".
    At(colsvalues, 0, "colsvalues");
    At(cols, colsvalues.size() - 1, "cols");
    std::string text = Concat({"UPDATE ", tableName, " SET ", cols[0], " = ", colsvalues[0]});
    // Runs over the values, not the columns: columns {a, b, c} with values {1, 2} give "UPDATE t
    // SET a = 1, b =2".
    for (std::size_t i = 1; i < colsvalues.size(); ++i) {
        text += Concat({", ", cols[i], " =", colsvalues[i]});
    }
    return text;
}

} // namespace

// [SECTION] Connection

DbAccess::DbAccess(std::string_view connectionString) {
    OpenDB(connectionString);
}

DbAccess::~DbAccess() {
    // The statement must go first: DbConnections::Give keeps a connection for reuse only when no
    // prepared statement is left on it.
    ReleaseStatement();
    ReleaseConnection();
}

void DbAccess::OpenDB(std::string_view connectionString) {
    // What was open is let go before the new text is even parsed, so a failed call leaves no
    // connection rather than the earlier one.
    ReleaseStatement();
    ReleaseConnection();
    try {
        std::string path = PathOfConnectionString(connectionString);
        dbPath = path; // named by the errors of later statements, also when the open fails
        std::string error;
        int rc = SQLITE_OK;
        sqlite3* connection = DbConnections::Take(path, lockWait, error, rc);
        if (!connection) {
            throw DbError(error + " (" + path + ")", rc);
        }
        dbConnection = connection;
    } catch (const std::exception& e) {
        Log::Error(std::string("DbError: cannot open the database: ") + e.what());
        return;
    }
    Log::Info(kConnected);
}

void DbAccess::SetLockWait(std::chrono::milliseconds wait) {
    lockWait = wait;
    // Without a connection the value is only stored; OpenDB passes it to DbConnections::Take,
    // which sets it on new and reused connections alike.
    if (dbConnection) {
        sqlite3_busy_timeout(dbConnection, static_cast<int>(lockWait.count()));
    }
}

void DbAccess::ReleaseStatement() {
    if (dbCommand) {
        sqlite3_finalize(dbCommand);
        dbCommand = nullptr;
    }
    // The reader was reading the statement just finalized, so it must let go of it in the same
    // step.
    reader.Detach();
}

void DbAccess::ReleaseConnection() {
    // Kept for the next access object to the same file (DbConnections).
    DbConnections::Give(dbConnection);
    // Cleared because the connection now belongs to DbConnections. A second release then passes
    // null, which Give ignores.
    dbConnection = nullptr;
}

void DbAccess::CloseSqlConnection() {
    // Statement first, then the reader reading it, then the connection.
    ReleaseStatement();
    ReleaseConnection();
    // With the path gone, a later query reports that the database is not open instead of blaming a
    // failed opening.
    dbPath.clear();
    Log::Info(kDisconnected);
    // Whatever the connection wrote is in the file now.
    DataWrites::Notify();
}

// [SECTION] Running a statement

DbReader& DbAccess::ExecuteQuery(std::string_view sqlQuery) {
    // Copied before any check can throw, so LastStatement has the text in every case. The copy is
    // also terminated by a null, which a string_view need not be, and the pointers below point
    // into it.
    lastStatement.assign(sqlQuery);
    ReleaseStatement();
    if (!dbConnection) {
        throw DbError(dbPath.empty()
                          ? std::string("the database is not open")
                          : "the database " + dbPath + " is not open (opening it failed)");
    }
    // SQLite takes the length as an int, and the casts below hold only up to INT_MAX.
    if (sqlQuery.size() > static_cast<std::size_t>(INT_MAX)) {
        throw DbError("statement text too long");
    }
    const char* text = lastStatement.c_str();
    const char* end = text + lastStatement.size();
    const char* tail = nullptr;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(dbConnection, text, static_cast<int>(lastStatement.size()),
                                &statement, &tail);
    if (rc != SQLITE_OK) {
        throw DbError(sqlite3_errmsg(dbConnection), sqlite3_extended_errcode(dbConnection), dbPath,
                      lastStatement);
    }
    // Whatever follows the first statement must be empty of statements: a text
    // is never run as several statements, nor cut silently to its first one.
    while (tail && tail < end) {
        // Compiles the rest piece by piece without running it. In "DELETE FROM a; -- done" the
        // rest compiles to no statement and the loop ends; in "DELETE FROM a; DELETE FROM b" it
        // yields a second one, and neither has been run when the error is raised. A rest that does
        // not compile is refused as well.
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        int extraRc =
            sqlite3_prepare_v2(dbConnection, tail, static_cast<int>(end - tail), &extra, &next);
        if (extraRc != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            // The first statement is not in dbCommand yet, so ReleaseStatement would not find it;
            // it has to be finalized here.
            sqlite3_finalize(statement);
            throw DbError("a statement text must hold one statement; found more after \"" +
                          std::string(text, static_cast<std::size_t>(tail - text)) + "\"");
        }
        // Stops the loop if SQLite consumed nothing, as the same rest would otherwise be compiled
        // forever.
        if (next == tail) {
            break;
        }
        tail = next;
    }
    // From here on the object owns the statement: if the step below throws, the next query, the
    // close or the destructor finalizes it.
    dbCommand = statement;
    // A text of blanks or comments alone compiles to a null statement. It is no error: nothing is
    // stepped, and the reader is attached with no rows to return.
    bool returnsRows = statement && sqlite3_column_count(statement) > 0;
    if (statement && !returnsRows) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            // Message and code are taken before the reset, since a later call on the connection
            // may replace them. The reset ends the failed run, though the statement itself stays
            // held in dbCommand.
            std::string message = sqlite3_errmsg(dbConnection);
            int code = sqlite3_extended_errcode(dbConnection);
            sqlite3_reset(statement);
            throw DbError(message, code, dbPath, lastStatement);
        }
    }
    // A query has only been compiled at this point, so an error in fetching its rows cannot show
    // up in this call.
    reader.Attach(statement, returnsRows);
    return reader;
}

// [SECTION] Statement builders: rows

DbReader& DbAccess::ReadFullTable(std::string_view tableName) {
    return ExecuteQuery(Concat({"SELECT * FROM ", tableName}));
}

DbReader& DbAccess::InsertInto(std::string_view tableName, const Texts& values) {
    // Called for its check alone: an empty list raises an error instead of producing "VALUES ()".
    // The values {1, 'a'} give "INSERT INTO t VALUES (1, 'a')"; as no columns are named, they must
    // follow the table's own column order.
    At(values, 0, "values");
    std::string text = Concat({"INSERT INTO ", tableName, " VALUES ("});
    AppendJoined(text, values, ", ");
    text += ")";
    return ExecuteQuery(text);
}

DbReader& DbAccess::ReplaceInto(std::string_view tableName, const Texts& values) {
    At(values, 0, "values");
    // SQLite first deletes any row that clashes on a primary key or unique column, then inserts.
    // On a table without such a key this only adds a row.
    std::string text = Concat({"REPLACE INTO ", tableName, " VALUES ("});
    AppendJoined(text, values, ", ");
    text += ")";
    return ExecuteQuery(text);
}

DbReader& DbAccess::UpdateInto(std::string_view tableName, const Texts& cols,
                               const Texts& colsvalues, std::string_view selectkey,
                               std::string_view selectvalue) {
    std::string text = UpdateSetList(tableName, cols, colsvalues);
    // A condition that matches no row is not an error; the statement simply changes nothing.
    text += Concat({" WHERE ", selectkey, " = ", selectvalue, " "});
    return ExecuteQuery(text);
}

DbReader& DbAccess::UpdateInto(std::string_view tableName, const Texts& cols,
                               const Texts& colsvalues, std::string_view selectkey,
                               std::string_view selectvalue, std::string_view selectkey2,
                               std::string_view selectvalue2) {
    std::string text = UpdateSetList(tableName, cols, colsvalues);
    // Both conditions must hold for a row to change, unlike Delete, which joins its conditions
    // with "or".
    text += Concat(
        {" WHERE ", selectkey, " = ", selectvalue, " AND ", selectkey2, " = ", selectvalue2, " "});
    return ExecuteQuery(text);
}

DbReader& DbAccess::Delete(std::string_view tableName, const Texts& cols, const Texts& colsvalues) {
    At(colsvalues, 0, "colsvalues");
    At(cols, colsvalues.size() - 1, "cols");
    std::string text =
        Concat({"DELETE FROM ", tableName, " WHERE ", cols[0], " = ", colsvalues[0]});
    // Each further pair widens the deletion: columns {a, b} with values {1, 2} remove the rows
    // where a is 1 as well as those where b is 2, not just the rows where both hold.
    for (std::size_t i = 1; i < colsvalues.size(); ++i) {
        text += Concat({" or ", cols[i], " = ", colsvalues[i]});
    }
    return ExecuteQuery(text);
}

DbReader& DbAccess::InsertIntoSpecific(std::string_view tableName, const Texts& cols,
                                       const Texts& values) {
    if (cols.size() != values.size()) {
        throw DbError("columns.Length != values.Length");
    }
    // The sizes are equal by now, so checking one list for emptiness covers both.
    At(cols, 0, "cols");
    std::string text = Concat({"INSERT INTO ", tableName, "("});
    AppendJoined(text, cols, ", ");
    text += ") VALUES (";
    AppendJoined(text, values, ", ");
    text += ")";
    return ExecuteQuery(text);
}

DbReader& DbAccess::DeleteContents(std::string_view tableName) {
    // Removes the rows but keeps the table and its columns; DeleteTable drops the table itself.
    return ExecuteQuery(Concat({"DELETE FROM ", tableName}));
}

// [SECTION] Statement builders: tables

DbReader& DbAccess::CreateTable(std::string_view name, const Texts& col, const Texts& colType) {
    if (col.size() != colType.size()) {
        throw DbError("columns.Length != colType.Length");
    }
    At(col, 0, "col");
    // A table that already exists under this name is left as it is, even when its columns differ
    // from the ones given here.
    std::string text = Concat({"CREATE TABLE IF NOT EXISTS ", name, " (", col[0], " ", colType[0]});
    for (std::size_t i = 1; i < col.size(); ++i) {
        text += Concat({", ", col[i], " ", colType[i]});
    }
    text += ")";
    return ExecuteQuery(text);
}

DbReader& DbAccess::DeleteTable(std::string_view tableName) {
    return ExecuteQuery(Concat({"DROP TABLE IF EXISTS ", tableName}));
}

// [SECTION] Statement builders: queries

DbReader& DbAccess::SelectWhere(std::string_view tableName, const Texts& items, const Texts& col,
                                const Texts& operation, const Texts& values) {
    if (col.size() != operation.size() || operation.size() != values.size()) {
        throw DbError("col.Length != operation.Length != values.Length");
    }
    At(items, 0, "items");
    // At least one condition is required, because the text below always contains a WHERE.
    At(col, 0, "col");
    std::string text = "SELECT ";
    AppendJoined(text, items, ", ");
    text +=
        Concat({" FROM ", tableName, " WHERE ", col[0], operation[0], SqlQuote(values[0]), " "});
    // Columns {id, lv}, operations {=, >} and values {5, 3} give "WHERE id='5'  AND lv>'3' ". A
    // row must meet all the conditions.
    for (std::size_t i = 1; i < col.size(); ++i) {
        text += Concat({" AND ", col[i], operation[i], SqlQuote(values[i]), " "});
    }
    return ExecuteQuery(text);
}

DbReader& DbAccess::Select(std::string_view tableName, std::string_view col,
                           std::string_view values) {
    return ExecuteQuery(Concat({"SELECT * FROM ", tableName, " WHERE ", col, " = ", values}));
}

DbReader& DbAccess::Select(std::string_view tableName, std::string_view col,
                           std::string_view operation, std::string_view values) {
    // A symbol such as ">" can stand directly between the two, but a word operator must bring its
    // own blanks: " LIKE " works, while "LIKE" would merge with the column name.
    return ExecuteQuery(Concat({"SELECT * FROM ", tableName, " WHERE ", col, operation, values}));
}

DbReader& DbAccess::SelectOrderASC(std::string_view tableName, std::string_view col) {
    return ExecuteQuery(Concat({"SELECT * FROM ", tableName, " ORDER BY ", col, " ASC"}));
}

DbReader& DbAccess::SelectOrderDESC(std::string_view tableName, std::string_view col) {
    // DESC binds to the last term only: passing "a, b" as col would sort a ascending and b
    // descending.
    return ExecuteQuery(Concat({"SELECT * FROM ", tableName, " ORDER BY ", col, " DESC"}));
}

DbReader& DbAccess::SelectCount(std::string_view tableName) {
    // An empty table still gives one row, holding 0, so the count is read from that row and not
    // from the number of rows.
    return ExecuteQuery(Concat({"SELECT COUNT(*) FROM ", tableName}));
}

DbReader& DbAccess::SelectCount(std::string_view tableName, std::string_view col,
                                std::string_view value) {
    return ExecuteQuery(Concat({"SELECT COUNT(*) FROM ", tableName, " WHERE ", col, " = ", value}));
}

// [SECTION] The catalog

DbReader& DbAccess::GetTablesName() {
    // Views and indexes are left out by the type, but tables SQLite creates for itself, such as
    // sqlite_sequence, are listed too.
    return ExecuteQuery("select name from sqlite_master where type = 'table' order by name");
}

DbReader& DbAccess::GetTableCount() {
    // Uses the same filter as GetTablesName, so the count equals the number of names listed there
    // as long as the schema stays the same.
    return ExecuteQuery("select count(*) from sqlite_master where type = 'table'");
}

} // namespace ph
