#include "database/SaveFailures.h"

namespace ph {

namespace {
std::vector<std::string>& Failures() {
    static std::vector<std::string> failures;
    return failures;
}
} // namespace

void SaveFailures::Record(const std::string& what) {
    // A retried save that fails again for the same reason is one failure.
    if (Failures().empty() || Failures().back() != what) {
        Failures().push_back(what);
    }
}

const std::vector<std::string>& SaveFailures::All() {
    return Failures();
}

void SaveFailures::Clear() {
    Failures().clear();
}

} // namespace ph
