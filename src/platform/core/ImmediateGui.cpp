#include "platform/core/ImmediateGui.h"

#include <algorithm>

namespace ph {

bool HeadlessGui::HasPending(const std::string& caption) const {
    return std::find(pending_.begin(), pending_.end(), caption) != pending_.end();
}

void HeadlessGui::BeginPass() {
    labels_.clear();
    buttons_.clear();
}

bool HeadlessGui::Button(const std::string& caption) {
    buttons_.push_back(caption);
    auto it = std::find(pending_.begin(), pending_.end(), caption);
    if (it == pending_.end()) {
        return false;
    }
    pending_.erase(it);
    return true;
}

void HeadlessGui::Label(const std::string& text) {
    labels_.push_back(text);
}

} // namespace ph
