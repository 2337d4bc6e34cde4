#pragma once
// The one error type of the database layer: argument checks, a missing list
// element, use of an access object without a connection, and every error that
// SQLite reports (with SQLite's own message text).

#include <stdexcept>
#include <string>

namespace ph {

class DbError : public std::runtime_error {
public:
    // code is SQLite's result code for errors reported by SQLite, 0 for errors
    // raised by the database layer itself.
    explicit DbError(const std::string& message, int code = 0);

    int Code() const { return code_; }

private:
    int code_;
};

} // namespace ph
