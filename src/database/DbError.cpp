#include "database/DbError.h"

namespace ph {

DbError::DbError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}

} // namespace ph
