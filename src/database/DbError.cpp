/*
 * Builds what() out of the message, the database and a shortened statement, and keeps the bare
 * message apart for callers that want only that.
 */
#include "database/DbError.h"

namespace ph {

namespace {
constexpr std::size_t kStatementShown = 200;

std::string WithContext(const std::string& message, const std::string& database,
                        const std::string& statement) {
    // A statement of 250 bytes is shown as its first 200 and "..."; one of exactly 200 stays
    // whole.
    std::string shown = statement.size() > kStatementShown
                            ? statement.substr(0, kStatementShown) + "..."
                            : statement;
    return message + " (database " + (database.empty() ? "?" : database) + ", statement: " + shown +
           ")";
}
} // namespace

DbError::DbError(const std::string& message, int code)
    : std::runtime_error(message), code_(code), message_(message) {}

DbError::DbError(const std::string& message, int code, const std::string& database,
                 const std::string& statement)
    : std::runtime_error(WithContext(message, database, statement)), code_(code),
      message_(message) {}

} // namespace ph
