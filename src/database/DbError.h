#pragma once
// The one error type of the database layer: argument checks, a missing list
// element, use of an access object without a connection, a stored value of
// another type than a typed read asks for, and every error that SQLite reports
// (with SQLite's own message text, then which database and which statement).

#include <stdexcept>
#include <string>

namespace ph {

class DbError : public std::runtime_error {
public:
    // code is SQLite's result code for errors reported by SQLite, 0 for errors
    // raised by the database layer itself.
    explicit DbError(const std::string& message, int code = 0);
    // An error SQLite reported while running `statement` on the file `database`:
    // what() reads "<message> (database <database>, statement: <statement>)",
    // the statement cut to its first 200 bytes.
    DbError(const std::string& message, int code, const std::string& database,
            const std::string& statement);

    int Code() const { return code_; }
    // SQLite's own text (or the layer's), without the database and statement.
    const std::string& SqliteMessage() const { return message_; }

private:
    int code_;
    std::string message_;
};

} // namespace ph
