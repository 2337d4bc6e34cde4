/*
 * Walks the rows of a statement that its access object attaches and detaches, and hands out column
 * values only after checking them. Read() moves the position, which each typed getter tests
 * through CheckColumn before it asks SQLite for anything. Getters by name turn the name into an
 * index first, through a small cache that lives as long as the attachment. Failures leave as
 * DbError, with the database and statement added where a step or a stored value is at fault.
 */
#include "database/DbReader.h"

#include "database/DbError.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ph {

namespace {
// Folds only A to Z, whatever the locale; bytes outside ASCII must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}
} // namespace

// [SECTION] Stepping

void DbReader::Attach(sqlite3_stmt* newStatement, bool returnsRows) {
    statement = newStatement;
    // A statement already run to its end starts at AfterLast, so Read() never steps it: another
    // sqlite3_step would execute it a second time.
    position = (newStatement && returnsRows) ? Position::BeforeFirst : Position::AfterLast;
    columnCount = newStatement ? sqlite3_column_count(newStatement) : 0;
    // Cached indexes hold for one statement's columns only; kept over, a name could silently read
    // another column.
    ordinals.clear();
}

void DbReader::Detach() {
    statement = nullptr;
    position = Position::AfterLast;
    columnCount = 0;
    ordinals.clear();
}

bool DbReader::Read() {
    // Stops here after the last row too, because SQLite restarts a finished statement when it is
    // stepped again.
    if (!statement || position == Position::AfterLast) {
        return false;
    }
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        position = Position::OnRow;
        return true;
    }
    // Set before the outcome is examined, so that after an error, as after the last row, later
    // calls return false.
    position = Position::AfterLast;
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Message and code are copied before the reset, since later calls on the connection may
    // overwrite them.
    sqlite3* db = sqlite3_db_handle(statement);
    std::string message = sqlite3_errmsg(db);
    int code = sqlite3_extended_errcode(db);
    const char* file = sqlite3_db_filename(db, "main");
    const char* sql = sqlite3_sql(statement);
    // Ends the failed execution, so the statement does not stay active on the connection. The
    // result is ignored: it would only repeat the step's error.
    sqlite3_reset(statement);
    throw DbError(message, code, file ? file : "", sql ? sql : "");
}

// [SECTION] Columns by name and index

int DbReader::FieldCount() const {
    return columnCount;
}

std::string DbReader::GetName(int index) const {
    // Needs an attached statement but no current row; when detached the count is 0 and every index
    // is refused.
    if (index < 0 || index >= FieldCount()) {
        throw DbError("column index " + std::to_string(index) + " is out of range (" +
                      std::to_string(FieldCount()) + " columns)");
    }
    const char* name = sqlite3_column_name(statement, index);
    return name ? name : "";
}

int DbReader::GetOrdinal(std::string_view name) const {
    // Names are compared as they were asked for, so "Gold" and "gold" become two entries with the
    // same index. A name that is not found throws in FindOrdinal and is not stored.
    for (const auto& [known, index] : ordinals) {
        if (known == name) {
            return index;
        }
    }
    int index = FindOrdinal(name);
    ordinals.emplace_back(name, index);
    return index;
}

int DbReader::FindOrdinal(std::string_view name) const {
    int count = FieldCount();
    // The exact pass covers all columns before case is ignored: with columns "Gold" and "gold",
    // asking for "gold" gives 1, not 0.
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(statement, i);
        if (column && name == column) {
            return i;
        }
    }
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(statement, i);
        if (column && EqualsIgnoringAsciiCase(name, column)) {
            return i;
        }
    }
    throw DbError("no column named " + std::string(name) + " in the result");
}

// SQLite leaves column reads undefined without a current row or with an index out of range, so
// each getter by index calls this first.
void DbReader::CheckColumn(int index) const {
    if (position != Position::OnRow) {
        throw DbError("no current row: Read() has not returned a row");
    }
    if (index < 0 || index >= columnCount) {
        throw DbError("column index " + std::to_string(index) + " is out of range (" +
                      std::to_string(columnCount) + " columns)");
    }
}

std::string DbReader::ColumnLabel(int index) const {
    // Both are null for an expression such as COUNT(*). For a plain column they give the stored
    // names, not the query's alias.
    const char* table = sqlite3_column_table_name(statement, index);
    const char* column = sqlite3_column_origin_name(statement, index);
    if (table && column) {
        return std::string("column ") + column + " of table " + table;
    }
    const char* name = sqlite3_column_name(statement, index);
    return "result column " + std::to_string(index) + " (" + (name ? name : "") + ")";
}

void DbReader::TypeMismatch(int index, const char* wanted) const {
    // Indexed by SQLite's type codes, 1 for an integer to 5 for NULL.
    static constexpr const char* kTypes[] = {"?", "an integer", "a real", "text", "a blob", "NULL"};
    // Read before the text below is fetched, because that conversion can change the type SQLite
    // reports. For 3000000000 read by GetInt32 the message says "holds an integer 3000000000, not
    // a 32-bit integer".
    int type = sqlite3_column_type(statement, index);
    std::string stored = type >= 1 && type <= 5 ? kTypes[type] : kTypes[0];
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        stored +=
            " " + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)));
    } else if (type == SQLITE_TEXT) {
        std::string text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        stored += " '" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
    }
    const char* file = sqlite3_db_filename(sqlite3_db_handle(statement), "main");
    const char* sql = sqlite3_sql(statement);
    throw DbError(ColumnLabel(index) + " holds " + stored + ", not " + wanted, 0, file ? file : "",
                  sql ? sql : "");
}

// [SECTION] Typed reads

std::int32_t DbReader::GetInt32(int index) const {
    CheckColumn(index);
    if (sqlite3_column_type(statement, index) != SQLITE_INTEGER) {
        TypeMismatch(index, "a 32-bit integer");
    }
    sqlite3_int64 value = sqlite3_column_int64(statement, index);
    // Checked in 64 bits before the cast: 2147483647 passes, 2147483648 is refused instead of
    // wrapping.
    if (value < INT32_MIN || value > INT32_MAX) {
        TypeMismatch(index, "a 32-bit integer");
    }
    return static_cast<std::int32_t>(value);
}
// The name is resolved first, so an unknown one is reported even when there is no current row.
std::int32_t DbReader::GetInt32(std::string_view name) const {
    return GetInt32(GetOrdinal(name));
}

std::int64_t DbReader::GetInt64(int index) const {
    CheckColumn(index);
    if (sqlite3_column_type(statement, index) != SQLITE_INTEGER) {
        TypeMismatch(index, "an integer");
    }
    return sqlite3_column_int64(statement, index);
}
std::int64_t DbReader::GetInt64(std::string_view name) const {
    return GetInt64(GetOrdinal(name));
}

std::string DbReader::GetString(int index) const {
    CheckColumn(index);
    // Tested first because sqlite3_column_text would turn a number into text without complaint.
    if (sqlite3_column_type(statement, index) != SQLITE_TEXT) {
        TypeMismatch(index, "text");
    }
    const unsigned char* text = sqlite3_column_text(statement, index);
    if (!text) {
        return {};
    }
    // The byte count is asked after the text, once the value is in UTF-8 form.
    int size = sqlite3_column_bytes(statement, index);
    // Built with the byte count, so text holding a zero byte is not cut short there.
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}
std::string DbReader::GetString(std::string_view name) const {
    return GetString(GetOrdinal(name));
}

float DbReader::GetFloat(int index) const {
    CheckColumn(index);
    int type = sqlite3_column_type(statement, index);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
        TypeMismatch(index, "a number");
    }
    double value = sqlite3_column_double(statement, index);
    // A finite 1e39 is refused, as its cast to float would be undefined; an infinity passes
    // through unchanged. Values within range are rounded to a float.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        TypeMismatch(index, "a 32-bit float");
    }
    return static_cast<float>(value);
}
float DbReader::GetFloat(std::string_view name) const {
    return GetFloat(GetOrdinal(name));
}

// Needs a current row like the other getters; call it before a typed read of a column that may
// hold NULL, which they raise as a mismatch.
bool DbReader::IsDBNull(int index) const {
    CheckColumn(index);
    return sqlite3_column_type(statement, index) == SQLITE_NULL;
}
bool DbReader::IsDBNull(std::string_view name) const {
    return IsDBNull(GetOrdinal(name));
}

} // namespace ph
