#pragma once
// Forward-only cursor over the rows of one executed statement, positioned
// before the first row. A reader belongs to its DbAccess: it reads the access
// object's current statement and stops being readable at the next query or the
// close. Columns are chosen by 0-based index or by result-column name.
//
// The typed getters are strict: a stored value of another type is a DbError
// naming the table and column (or the result column), the value, the database
// and the statement, never a silent conversion. GetInt32 takes an integer
// within 32 bits, GetInt64 any integer, GetFloat an integer or a real within
// the float range, GetString text. NULL is none of these (test IsDBNull).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace ph {

class DbReader {
    // Field and operation names are fixed by the game's design; do not rename.
public:
    DbReader() = default;
    DbReader(const DbReader&) = delete;
    DbReader& operator=(const DbReader&) = delete;

    // Moves to the next row; false when there is none, and on every call after
    // that. Errors SQLite reports while stepping are raised as DbError.
    bool Read();

    // Number of result columns; 0 for statements that return no rows.
    int FieldCount() const;
    // Name of a result column (the alias when the query gives one).
    std::string GetName(int index) const;
    // Index of the result column of that name: an exact match first, else the
    // first match ignoring ASCII case. Raises DbError when there is none. A
    // name is looked up once per statement; later reads by it reuse the index.
    int GetOrdinal(std::string_view name) const;

    // Typed reads of the current row. Raise DbError before the first Read(),
    // after Read() returned false, for a column that does not exist and for a
    // stored value of another type.
    std::int32_t GetInt32(int index) const;
    std::int32_t GetInt32(std::string_view name) const;
    std::int64_t GetInt64(int index) const;
    std::int64_t GetInt64(std::string_view name) const;
    std::string GetString(int index) const;
    std::string GetString(std::string_view name) const;
    float GetFloat(int index) const;
    float GetFloat(std::string_view name) const;
    bool IsDBNull(int index) const;
    bool IsDBNull(std::string_view name) const;

private:
    friend class DbAccess;

    // statement stays owned by the DbAccess; returnsRows is false for
    // statements that were already stepped to completion.
    void Attach(sqlite3_stmt* statement, bool returnsRows);
    void Detach();
    void CheckColumn(int index) const;
    // "column gold of table Score", else "result column 0 (COUNT(*))".
    std::string ColumnLabel(int index) const;
    [[noreturn]] void TypeMismatch(int index, const char* wanted) const;
    int FindOrdinal(std::string_view name) const;

    enum class Position { BeforeFirst, OnRow, AfterLast };

    sqlite3_stmt* statement = nullptr;
    Position position = Position::AfterLast;
    int columnCount = 0; // of the attached statement
    // Names already looked up in the attached statement, with their indexes.
    mutable std::vector<std::pair<std::string, int>> ordinals;
};

} // namespace ph
