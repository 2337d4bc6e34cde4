/*
 * Runs the database wrapper against real SQLite files in a temporary directory and pins down the
 * statement texts it builds, the errors it raises and the lines it logs. The fixture supplies the
 * directory and captures the log, and a trace hooked into SQLite shows which statements really
 * ran, so the text a call should build can be compared both with the text the wrapper remembers
 * and with the text SQLite received. A reader belongs to its connection: the next statement or a
 * close ends it, so the tests finish with one result before asking for another on the same
 * connection.
 */
#include "database/DbAccess.h"
#include "DbTestSupport.h"
#include "database/DbError.h"
#include "platform/storage/DataWrites.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ph {
namespace {

using dbtest::LogCapture;
using test::TempDir;

// The log test compares these texts whole, so a change of wording or punctuation in DbAccess has
// to be made here too.
constexpr const char* kConnected = "Connected to db,连接数据库成功！";
constexpr const char* kDisconnected = "Disconnected from db.关闭数据库！";

// Records the text of every statement SQLite starts running, on every
// connection opened while an instance is alive.
class StatementTrace {
public:
    // SQLite calls Install for connections opened from now on, so a trace has to be constructed
    // before the DbAccess it should watch.
    StatementTrace() {
        Current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install));
    }
    // The hook is removed first, so that new connections are no longer traced, and then the
    // pointer is cleared. A connection still open keeps its callback, which is why OnTrace tests
    // Current() before using it.
    ~StatementTrace() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Install));
        Current() = nullptr;
    }

    std::vector<std::string> texts;

private:
    // SQLite's callbacks are plain functions without an object, so they reach the live trace
    // through this pointer. It is returned by reference so that the constructor and destructor can
    // set it. There is one slot: a second trace would take over from the first.
    static StatementTrace*& Current() {
        static StatementTrace* current = nullptr;
        return current;
    }
    // Called by SQLite while a connection is being opened. A result other than SQLITE_OK would
    // make that open fail.
    static int Install(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &OnTrace, nullptr);
        return SQLITE_OK;
    }
    static int OnTrace(unsigned type, void*, void* statement, void*) {
        if (type == SQLITE_TRACE_STMT && Current()) {
            // The text is copied, because SQLite's own string lives no longer than the statement.
            // It is the text as it was prepared, which is what the cases compare.
            Current()->texts.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        }
        return 0;
    }
};

class DbAccessTest : public ::testing::Test {
protected:
    // The / binds tighter than the +, so the path is joined first and the prefix put before it.
    // DbAccess needs that prefix: a connection string starting "Data Source=" is refused in a test
    // below.
    std::string Connection(const std::string& name = "t.db") const {
        return "URI=file:" + dir / name;
    }
    // Copies the names out while stepping, since the reader ends with the next statement on the
    // same connection.
    std::vector<std::string> TableNames(DbAccess& db) {
        std::vector<std::string> names;
        DbReader& reader = db.GetTablesName();
        while (reader.Read()) {
            names.push_back(reader.GetString("name"));
        }
        return names;
    }

    // GoogleTest builds a new fixture for each test, so tables and log lines from one test are not
    // seen by the next.
    TempDir dir;
    LogCapture log;
};

// One call on the wrapper and the exact text it must build, blanks included.
struct ShapeCase {
    const char* what;
    std::function<DbReader&(DbAccess&)> run;
    std::string text;
};

TEST_F(DbAccessTest, BuildsEachStatementTextAndSqliteRunsExactlyThatText) {
    // Declared before the connection, so the hook is in place when the file is opened and outlives
    // the connection at the end.
    StatementTrace trace;
    DbAccess db(Connection());
    // SQLite refuses to prepare a statement on a missing table, so the tables named in the cases
    // are made first. 'Gone' is left out on purpose, as its case drops it with IF EXISTS.
    db.ExecuteQuery("CREATE TABLE Role (id int, name text, age int, lv int, exp float)");
    db.ExecuteQuery("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
    db.ExecuteQuery("CREATE TABLE Scene3 (id int, object text, material text, state int)");
    db.ExecuteQuery("CREATE TABLE One (x int)");
    using V = DbAccess::Texts;
    const std::vector<ShapeCase> cases = {
        {"ReadFullTable", [](DbAccess& d) -> DbReader& { return d.ReadFullTable("Role"); },
         "SELECT * FROM Role"},
        {"InsertInto",
         [](DbAccess& d) -> DbReader& {
             // Values go into the text as they are, so a text value has to bring its own quotes,
             // as 'Auther' does here. SelectWhere differs: it adds the quotes itself.
             return d.InsertInto("Role", V{"1", "'Auther'", "32", "8", "666.78"});
         },
         "INSERT INTO Role VALUES (1, 'Auther', 32, 8, 666.78)"},
        {"InsertInto one value",
         [](DbAccess& d) -> DbReader& { return d.InsertInto("One", V{"7"}); },
         "INSERT INTO One VALUES (7)"},
        {"ReplaceInto",
         [](DbAccess& d) -> DbReader& {
             return d.ReplaceInto("Role", V{"2", "'b'", "1", "1", "0"});
         },
         "REPLACE INTO Role VALUES (2, 'b', 1, 1, 0)"},
        {"UpdateInto, first pair ' = ', later pairs ' ='",
         [](DbAccess& d) -> DbReader& {
             return d.UpdateInto("Role", V{"name", "lv", "exp"}, V{"'a'", "1", "1.1"}, "id", "1");
         },
         "UPDATE Role SET name = 'a', lv =1, exp =1.1 WHERE id = 1 "},
        {"UpdateInto ignores surplus cols",
         [](DbAccess& d) -> DbReader& {
             // The number of values decides how many pairs are written: with one value, 'gold' is
             // set and 'tips' is left out. The reverse, more values than columns, is an error in
             // the next test.
             return d.UpdateInto("Score", V{"gold", "tips"}, V{"900"}, "id", "0");
         },
         "UPDATE Score SET gold = 900 WHERE id = 0 "},
        {"UpdateInto with two keys",
         [](DbAccess& d) -> DbReader& {
             return d.UpdateInto("Role", V{"name", "lv"}, V{"'x'", "1"}, "id", "1", "age", "32");
         },
         "UPDATE Role SET name = 'x', lv =1 WHERE id = 1 AND age = 32 "},
        {"Delete",
         [](DbAccess& d) -> DbReader& {
             // The conditions are joined with "or", so a row matching any one of them is deleted,
             // unlike SelectWhere, which joins with AND.
             return d.Delete("Role", V{"id", "lv"}, V{"1", "8"});
         },
         "DELETE FROM Role WHERE id = 1 or lv = 8"},
        {"InsertIntoSpecific",
         [](DbAccess& d) -> DbReader& {
             return d.InsertIntoSpecific("Role", V{"id", "name"}, V{"3", "'c'"});
         },
         "INSERT INTO Role(id, name) VALUES (3, 'c')"},
        {"DeleteContents", [](DbAccess& d) -> DbReader& { return d.DeleteContents("Role"); },
         "DELETE FROM Role"},
        {"CreateTable",
         [](DbAccess& d) -> DbReader& {
             return d.CreateTable("Score", V{"id", "gold", "diamond", "tips", "state"},
                                  V{"int", "int", "int", "int", "int"});
         },
         "CREATE TABLE IF NOT EXISTS Score (id int, gold int, diamond int, tips int, state int)"},
        {"DeleteTable", [](DbAccess& d) -> DbReader& { return d.DeleteTable("Gone"); },
         "DROP TABLE IF EXISTS Gone"},
        {"SelectWhere quotes its value and ends in a blank",
         [](DbAccess& d) -> DbReader& {
             return d.SelectWhere("Score", V{"gold", "diamond", "tips"}, V{"id"}, V{"="}, V{"0"});
         },
         "SELECT gold, diamond, tips FROM Score WHERE id='0' "},
        {"SelectWhere with two conditions",
         [](DbAccess& d) -> DbReader& {
             // Each condition ends in a blank and the AND brings one of its own, hence the two
             // blanks before AND in the expected text.
             return d.SelectWhere("Role", V{"name"}, V{"id", "age"}, V{"=", ">"}, V{"1", "3"});
         },
         "SELECT name FROM Role WHERE id='1'  AND age>'3' "},
        {"SelectWhere doubles a quote inside its value",
         [](DbAccess& d) -> DbReader& {
             // Doubling is SQL's way of writing a quote inside a quoted text. Without it the text
             // would end after the O and the rest would be a syntax error.
             return d.SelectWhere("Scene3", V{"id"}, V{"object"}, V{"="}, V{"O'Brien's tail"});
         },
         "SELECT id FROM Scene3 WHERE object='O''Brien''s tail' "},
        {"Select with ' = '", [](DbAccess& d) -> DbReader& { return d.Select("Role", "id", "1"); },
         "SELECT * FROM Role WHERE id = 1"},
        {"Select with an operation, no blanks",
         [](DbAccess& d) -> DbReader& { return d.Select("Scene3", "state", "=", "1"); },
         "SELECT * FROM Scene3 WHERE state=1"},
        {"SelectOrderASC", [](DbAccess& d) -> DbReader& { return d.SelectOrderASC("Role", "age"); },
         "SELECT * FROM Role ORDER BY age ASC"},
        {"SelectOrderDESC",
         [](DbAccess& d) -> DbReader& { return d.SelectOrderDESC("Role", "age"); },
         "SELECT * FROM Role ORDER BY age DESC"},
        {"SelectCount", [](DbAccess& d) -> DbReader& { return d.SelectCount("Scene3"); },
         "SELECT COUNT(*) FROM Scene3"},
        {"SelectCount with a condition",
         [](DbAccess& d) -> DbReader& { return d.SelectCount("Scene3", "state", "2"); },
         "SELECT COUNT(*) FROM Scene3 WHERE state = 2"},
        {"GetTablesName", [](DbAccess& d) -> DbReader& { return d.GetTablesName(); },
         "select name from sqlite_master where type = 'table' order by name"},
        {"GetTableCount", [](DbAccess& d) -> DbReader& { return d.GetTableCount(); },
         "select count(*) from sqlite_master where type = 'table'"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The trace keeps adding to its list, so it is emptied before each case; the table
        // statements above would otherwise be counted in the first one.
        trace.texts.clear();
        DbReader& reader = c.run(db);
        reader.Read(); // a query starts running at its first step
        EXPECT_EQ(db.LastStatement(), c.text);
        // Exactly one entry is expected, so this also shows that a call runs no statement beside
        // its own, and that Read on an insert or delete that has already run does not run it
        // again.
        EXPECT_EQ(trace.texts, std::vector<std::string>{c.text});
    }
    db.CloseSqlConnection();
}

TEST_F(DbAccessTest, ArgumentErrorsRunNothing) {
    struct ErrorCase {
        const char* what;
        std::function<void(DbAccess&)> run;
        std::string message; // empty: an index error, whatever its wording
    };
    using V = DbAccess::Texts;
    // Two kinds of misuse are mixed here. Lists of unequal length give a fixed message where the
    // method compares lengths. Empty lists of equal length get past such a comparison and fail on
    // taking the first element, so just the kind of error is checked.
    const std::vector<ErrorCase> cases = {
        {"CreateTable with 4 columns and 5 types",
         [](DbAccess& d) {
             d.CreateTable("T", V{"a", "b", "c", "d"}, V{"int", "int", "int", "int", "int"});
         },
         "columns.Length != colType.Length"},
        {"InsertIntoSpecific with 2 columns and 1 value",
         [](DbAccess& d) {
             d.InsertIntoSpecific("T", V{"a", "b"}, V{"1"});
         },
         "columns.Length != values.Length"},
        {"SelectWhere with one col and two values",
         [](DbAccess& d) {
             d.SelectWhere("T", V{"a"}, V{"a"}, V{"="}, V{"1", "2"});
         },
         "col.Length != operation.Length != values.Length"},
        {"SelectWhere with one col and two operations",
         [](DbAccess& d) {
             d.SelectWhere("T", V{"a"}, V{"a"}, V{"=", "="}, V{"1"});
         },
         "col.Length != operation.Length != values.Length"},
        {"CreateTable with no columns", [](DbAccess& d) { d.CreateTable("T", V{}, V{}); }, ""},
        {"InsertInto with no values", [](DbAccess& d) { d.InsertInto("T", V{}); }, ""},
        {"InsertIntoSpecific with no columns",
         [](DbAccess& d) { d.InsertIntoSpecific("T", V{}, V{}); }, ""},
        {"UpdateInto with no values",
         [](DbAccess& d) { d.UpdateInto("T", V{"a"}, V{}, "id", "0"); }, ""},
        {"UpdateInto with fewer cols than values",
         [](DbAccess& d) {
             // One column for two values: the second value finds no column to go with it. A
             // surplus column, by contrast, is ignored, as the statement texts above show.
             d.UpdateInto("T", V{"a"}, V{"1", "2"}, "id", "0");
         },
         ""},
        {"Delete with fewer cols than values", [](DbAccess& d) { d.Delete("T", V{}, V{"1"}); }, ""},
        {"SelectWhere with no items", [](DbAccess& d) { d.SelectWhere("T", V{}, V{}, V{}, V{}); },
         ""},
        {"SelectWhere with no conditions",
         [](DbAccess& d) { d.SelectWhere("T", V{"a"}, V{}, V{}, V{}); }, ""},
    };
    StatementTrace trace;
    DbAccess db(Connection());
    // Gives the error cases a table they could work on and sets the statement that LastStatement
    // must go on returning.
    db.ExecuteQuery("CREATE TABLE T (a int, b int)");
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        trace.texts.clear();
        try {
            c.run(db);
            // Reached when the call returns normally; without it a case that raises nothing would
            // pass unnoticed.
            ADD_FAILURE() << "no error raised";
        } catch (const DbError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        EXPECT_TRUE(trace.texts.empty());
        // A refused call must not replace the remembered statement either, so the arguments have
        // to be checked before the text is stored.
        EXPECT_EQ(db.LastStatement(), "CREATE TABLE T (a int, b int)");
    }
    // After all the refused calls the connection still answers, and T is still its one table.
    DbReader& count = db.GetTableCount();
    ASSERT_TRUE(count.Read());
    EXPECT_EQ(count.GetInt32(0), 1);
}

TEST_F(DbAccessTest, CatalogListsTablesInByteOrderAndCountsThem) {
    DbAccess db(Connection());
    // A count always yields one row, even for a new file, where it holds 0. The list of names
    // yields no row at all in that case.
    DbReader& empty = db.GetTableCount();
    ASSERT_TRUE(empty.Read());
    EXPECT_EQ(empty.GetInt32(0), 0);
    EXPECT_TRUE(TableNames(db).empty());

    db.CreateTable("Score", {"id"}, {"int"});
    DbReader& one = db.GetTableCount();
    ASSERT_TRUE(one.Read());
    EXPECT_EQ(one.GetInt32(0), 1);
    // The count is a single row, so a second Read has to report the end.
    EXPECT_FALSE(one.Read());

    for (const char* name : {"Scene2", "Scene10", "Scene1"}) {
        db.CreateTable(name, {"id"}, {"int"});
    }
    // Names are compared byte by byte: "Scene10" comes before "Scene2" because '1' sorts before
    // '2'. Code that wants the scenes in number order cannot rely on this list.
    EXPECT_EQ(TableNames(db), (std::vector<std::string>{"Scene1", "Scene10", "Scene2", "Score"}));
    db.CloseSqlConnection();
}

TEST_F(DbAccessTest, LogsConnectAndEveryDisconnectEvenWhenNothingIsOpen) {
    DbAccess db(Connection());
    db.CloseSqlConnection();
    db.CloseSqlConnection();
    // Never opened, so it logs no connect line, yet its close logs a disconnect. Together with the
    // two closes of db that makes one connect and three disconnects.
    DbAccess never;
    never.CloseSqlConnection();
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{kConnected, kDisconnected, kDisconnected, kDisconnected}));
    EXPECT_FALSE(db.IsOpen());
    // A closed connection and one that was never opened act alike: a statement raises a DbError.
    EXPECT_THROW(db.ReadFullTable("Score"), DbError);
    EXPECT_THROW(never.GetTableCount(), DbError);
}

// The browser build copies the data directory to lasting storage after each
// close: by then the connection's writes are in the file.
TEST_F(DbAccessTest, EveryCloseTellsTheDataWritesListenerWithTheWritesInTheFile) {
    std::vector<int> tablesWhenTold;
    DataWrites::SetListener([&] {
        DataWrites::SetListener({}); // the check's own close is not counted
        // Looks at the file through a second connection, which sees what the first has committed
        // and nothing it still holds back.
        DbAccess reader(Connection());
        DbReader& count = reader.GetTableCount();
        count.Read();
        tablesWhenTold.push_back(count.GetInt32(0));
        reader.CloseSqlConnection();
    });
    DbAccess db(Connection());
    db.CreateTable("Scene1", {"id"}, {"int"});
    db.CloseSqlConnection();
    // One entry holding 1: the listener was told once, and the new table could already be read at
    // that moment.
    EXPECT_EQ(tablesWhenTold, std::vector<int>{1});
}

TEST_F(DbAccessTest, FailedOpenIsOnlyLoggedAndLaterStatementsRaise) {
    // Three ways to fail: a directory that does not exist, a connection string without the
    // expected prefix, and a prefix with no path behind it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"URI=file:" + dir / "no-such-dir/Scene.db", "unable to open database file"},
        {"Data Source=" + dir / "t.db", "URI=file:"},
        {"URI=file:", "names no database file"},
    };
    for (const auto& [connection, error] : cases) {
        SCOPED_TRACE(connection);
        // The log belongs to the fixture and is shared by the three cases, so it is emptied for
        // the count of lines below.
        log.lines.clear();
        DbAccess db(connection);
        EXPECT_FALSE(db.IsOpen());
        // Exactly one line, the error: a failed open must not log the connect message as well. The
        // constructor does not throw, so a caller learns of the failure from IsOpen or from the
        // first statement.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, Log::Level::Error);
        EXPECT_NE(log.lines[0].text.find(error), std::string::npos) << log.lines[0].text;
        EXPECT_THROW(db.CreateTable("Score", {"id"}, {"int"}), DbError);
        db.CloseSqlConnection();
    }
    // A failed open must not leave the missing directory behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-dir"));
}

TEST_F(DbAccessTest, SqliteErrorsPassThroughWithSqliteMessagesNamingFileAndStatement) {
    // 4096 bytes of 'x' lack the header of a SQLite file. SQLite reads the file when the first
    // statement needs it, so opening succeeds and the error shows up at GetTableCount.
    dir.Write("garbage.db", std::string(4096, 'x'));
    DbAccess db(Connection());
    DbAccess garbage(Connection("garbage.db"));
    struct Case {
        std::function<void()> run;
        std::string message;
        std::string file;
        std::string statement;
    };
    const Case cases[] = {
        {[&] { db.InsertInto("Role", {"1"}); }, "no such table: Role", "t.db",
         "INSERT INTO Role VALUES (1)"},
        {[&] { db.ExecuteQuery("SELEC 1"); }, "near \"SELEC\": syntax error", "t.db", "SELEC 1"},
        {[&] { garbage.GetTableCount(); }, "file is not a database", "garbage.db",
         "select count(*) from sqlite_master where type = 'table'"},
        // A failure while stepping the rows is named the same way.
        {[&] { db.ExecuteQuery("SELECT abs(-9223372036854775807 - 1)").Read(); },
         "integer overflow", "t.db", "SELECT abs(-9223372036854775807 - 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.run();
            ADD_FAILURE() << "no error raised";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqliteMessage(), c.message);
            // SqliteMessage gives the bare text, while what() adds where it happened: "no such
            // table: Role (database .../t.db, statement: INSERT INTO Role VALUES (1))".
            EXPECT_EQ(std::string(e.what()), c.message + " (database " + dir / c.file +
                                                 ", statement: " + c.statement + ")");
            EXPECT_NE(e.Code(), 0);
        }
    }
    // After an error the connection stays usable.
    db.CreateTable("Role", {"id"}, {"int"});
    EXPECT_EQ(db.LastStatement(), "CREATE TABLE IF NOT EXISTS Role (id int)");
    db.CloseSqlConnection();
    garbage.CloseSqlConnection();
}

TEST_F(DbAccessTest, OneTextRunsAsOneStatementOnly) {
    DbAccess db(Connection());
    db.CreateTable("Score", {"id"}, {"int"});
    // SQLite prepares one statement at a time and hands back the rest of the text. That rest has
    // to be examined before the first statement runs, or table A would be created although the
    // call fails.
    EXPECT_THROW(db.ExecuteQuery("CREATE TABLE A (x int); DROP TABLE Score"), DbError);
    EXPECT_THROW(db.ExecuteQuery("CREATE TABLE A (x int); garbage"), DbError);
    // Separators, blanks and comments after the statement are no second statement.
    db.ExecuteQuery("CREATE TABLE B (x int);  ; -- done\n");
    // A is missing, so neither refused text ran even its valid first half; Score is still there,
    // so the DROP did not run.
    EXPECT_EQ(TableNames(db), (std::vector<std::string>{"B", "Score"}));
    db.CloseSqlConnection();
}

TEST_F(DbAccessTest, ReaderReadsByIndexAndByName) {
    DbAccess db(Connection());
    // One column for each kind of read. The last value is '17' in a text column, so it stays text
    // although it looks like a number.
    db.ExecuteQuery("CREATE TABLE R (i int, t text, f float, n int, s text)");
    db.InsertInto("R", {"42", "'已更新'", "1.1", "NULL", "'17'"});
    DbReader& reader = db.ReadFullTable("R");
    EXPECT_THROW(reader.GetInt32(0), DbError); // before the first row
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.FieldCount(), 5);
    EXPECT_EQ(reader.GetName(1), "t");
    EXPECT_EQ(reader.GetInt32("i"), 42);
    EXPECT_EQ(reader.GetString(1), "已更新");
    EXPECT_FLOAT_EQ(reader.GetFloat("f"), 1.1f);
    EXPECT_EQ(reader.GetFloat("F"), 1.1f); // names match ignoring case
    // An integer may be read as a float. The opposite, a real such as 2.5 read as an integer,
    // raises an error, as a later test shows.
    EXPECT_EQ(reader.GetFloat("i"), 42.0f);
    EXPECT_TRUE(reader.IsDBNull("n"));
    EXPECT_THROW(reader.GetInt32("missing"), DbError);
    // With five columns the valid indexes are 0 to 4, so 5 and -1 lie just outside at either end.
    EXPECT_THROW(reader.GetInt32(5), DbError);
    EXPECT_THROW(reader.GetInt32(-1), DbError);
    EXPECT_FALSE(reader.Read());
    // Stepping a finished SQLite statement again would start it over from the first row, so the
    // reader has to remember that it reached the end.
    EXPECT_FALSE(reader.Read());
    EXPECT_THROW(reader.GetInt32(0), DbError); // after the last row
    db.CloseSqlConnection();
}

// A name read on every row keeps its column; the next statement, with its
// columns in another order, finds the name again.
TEST_F(DbAccessTest, ReaderNamesFollowEachStatementsColumns) {
    DbAccess db(Connection());
    db.ExecuteQuery("CREATE TABLE R (object text, material text)");
    db.InsertInto("R", {"'Leg'", "'Brown'"});
    db.InsertInto("R", {"'Ear'", "'Pink'"});
    std::vector<std::string> read;
    // The order by rowid returns the rows as they were inserted, which the expected list depends
    // on.
    DbReader& first = db.ExecuteQuery("SELECT object, material FROM R ORDER BY rowid");
    while (first.Read()) {
        read.push_back(first.GetString("object") + "/" + first.GetString("MATERIAL"));
    }
    // 'object' moves from column 0 to column 1 here. A position kept from the previous statement
    // would read "Brown/Leg" instead of "Leg/Brown".
    DbReader& second = db.ExecuteQuery("SELECT material, object, 7 AS object2 FROM R");
    ASSERT_TRUE(second.Read());
    read.push_back(second.GetString("object") + "/" + second.GetString("material"));
    // A column whose name merely begins with "object" must not be taken for "object", nor the
    // other way round.
    EXPECT_EQ(second.GetInt32("object2"), 7);
    EXPECT_THROW(second.GetInt32("object"), DbError); // still strict through the name
    // Now the name stands for a number in column 0, after being text in column 1, so the position
    // has to be looked up again for this statement as well.
    DbReader& count = db.ExecuteQuery("SELECT COUNT(*) AS object FROM R");
    ASSERT_TRUE(count.Read());
    EXPECT_EQ(count.GetInt32("object"), 2);
    EXPECT_EQ(read, (std::vector<std::string>{"Leg/Brown", "Ear/Pink", "Leg/Brown"}));
    db.CloseSqlConnection();
}
// A typed read of a value stored as another type is an error naming the table
// and column, never a silent conversion.
TEST_F(DbAccessTest, TypedReadsOfAnotherStoredTypeRaise) {
    DbAccess db(Connection());
    // SQLite lets an int column hold other types. It converts what fits without loss, so '17' is
    // stored as the integer 17, while 'lots' stays text and 2.5 stays a real.
    db.ExecuteQuery("CREATE TABLE Score (id int, gold int)");
    struct Case {
        const char* stored;
        std::function<void(DbReader&)> read;
        const char* error; // empty: the read succeeds
    };
    // The numbers lie around the limits of the types: 3000000000 is above the 32-bit maximum of
    // 2147483647 but fits GetInt64, -2147483648 is the smallest value that still fits, and 1e300
    // is far beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"'lots'", [](DbReader& r) { r.GetInt32("gold"); },
         "column gold of table Score holds text 'lots', not a 32-bit integer"},
        {"NULL", [](DbReader& r) { r.GetInt32("gold"); },
         "column gold of table Score holds NULL, not a 32-bit integer"},
        {"2.5", [](DbReader& r) { r.GetInt32("gold"); },
         "column gold of table Score holds a real 2.5, not a 32-bit integer"},
        {"3000000000", [](DbReader& r) { r.GetInt32("gold"); },
         "column gold of table Score holds an integer 3000000000, not a 32-bit integer"},
        {"-2147483648", [](DbReader& r) { EXPECT_EQ(r.GetInt32("gold"), INT32_MIN); }, ""},
        {"3000000000", [](DbReader& r) { EXPECT_EQ(r.GetInt64("gold"), 3000000000); }, ""},
        {"'17'", [](DbReader& r) { EXPECT_EQ(r.GetInt32("gold"), 17); }, ""}, // int affinity
        {"17", [](DbReader& r) { r.GetString("gold"); },
         "column gold of table Score holds an integer 17, not text"},
        {"'x'", [](DbReader& r) { r.GetFloat("gold"); },
         "column gold of table Score holds text 'x', not a number"},
        {"1e300", [](DbReader& r) { r.GetFloat("gold"); },
         "column gold of table Score holds a real 1.0e+300, not a 32-bit float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Leaves the table with a single row per case, so the first row read is the one just
        // stored.
        db.DeleteContents("Score");
        db.InsertInto("Score", {"0", c.stored});
        DbReader& reader = db.ReadFullTable("Score");
        ASSERT_TRUE(reader.Read());
        // An empty error text marks a case that must succeed; its lambda then checks the value
        // itself.
        if (*c.error == '\0') {
            c.read(reader);
            continue;
        }
        try {
            c.read(reader);
            ADD_FAILURE() << "no error raised";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqliteMessage(), c.error);
            // The location is added to type errors too, so a bad value can be traced to the query
            // that read it.
            EXPECT_NE(std::string(e.what()).find("statement: SELECT * FROM Score"),
                      std::string::npos);
        }
    }
    // A result column of no table is named by its position and text.
    DbReader& count = db.ExecuteQuery("SELECT 'x' AS c");
    ASSERT_TRUE(count.Read());
    try {
        count.GetInt32(0);
        ADD_FAILURE() << "no error raised";
    } catch (const DbError& e) {
        EXPECT_EQ(e.SqliteMessage(), "result column 0 (c) holds text 'x', not a 32-bit integer");
    }
    db.CloseSqlConnection();
}

TEST_F(DbAccessTest, NextQueryAndCloseReleaseTheStatementAndItsLock) {
    // Two connections to the same file stand in for two users of the database; a lock held by one
    // is felt by the other.
    DbAccess reading(Connection());
    reading.CreateTable("Score", {"id"}, {"int"});
    for (int i = 0; i < 3; ++i) {
        reading.InsertInto("Score", {std::to_string(i)});
    }
    DbAccess writing(Connection());
    // Kept short because one insert below is meant to fail, and it does so after waiting this long
    // for the lock.
    writing.SetLockWait(std::chrono::milliseconds(50)); // the lock is waited out once

    // A query read halfway holds the file's read lock.
    DbReader& reader = reading.SelectOrderDESC("Score", "id");
    // One of three rows is read, so the statement is still unfinished and goes on holding its
    // lock.
    ASSERT_TRUE(reader.Read());
    EXPECT_THROW(writing.InsertInto("Score", {"9"}), DbError);

    // The next query finalizes it, even a query that fails to prepare.
    EXPECT_THROW(reading.ReadFullTable("Nope"), DbError);
    // The earlier reader can still be called after its statement is gone: it reports no more rows
    // instead of touching a finalized statement.
    EXPECT_FALSE(reader.Read());
    // The same insert that failed above now goes through, which shows that the lock went with the
    // statement.
    writing.InsertInto("Score", {"9"});

    DbReader& again = reading.SelectOrderDESC("Score", "id");
    ASSERT_TRUE(again.Read());
    // In descending order the 9 from the other connection comes first, ahead of 2, 1 and 0, so the
    // new query sees the committed row.
    EXPECT_EQ(again.GetInt32(0), 9);
    reading.CloseSqlConnection();
    // Closing halfway through the rows ends the reader in the same way: Read reports the end and a
    // typed read raises an error.
    EXPECT_FALSE(again.Read());
    EXPECT_THROW(again.GetInt32(0), DbError);
    // Dropping the table needs the file free of other readers, so this succeeds only if the close
    // has released the half-read statement.
    writing.DeleteTable("Score");
    writing.CloseSqlConnection();
}

} // namespace
} // namespace ph
