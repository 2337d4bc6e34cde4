/*
 * Records a pass's captions and labels in reused slots and answers buttons from queued presses.
 */
#include "platform/core/ImmediateGui.h"

#include <algorithm>

namespace ph {

void HeadlessGui::Record(std::vector<std::string>& list, std::size_t& count,
                         const std::string& text) {
    if (count == list.size()) {
        list.push_back(text);
    } else {
        list[count].assign(text);
    }
    ++count;
}

void HeadlessGui::BeginPass() {
    labelCount_ = 0;
    buttonCount_ = 0;
}

bool HeadlessGui::Button(const std::string& caption) {
    Record(buttons_, buttonCount_, caption);
    auto it = std::find(pending_.begin(), pending_.end(), caption);
    if (it == pending_.end()) {
        return false;
    }
    // Removes a single press, so a caption queued twice clicks twice, be it in two passes or on
    // two equal buttons.
    pending_.erase(it);
    return true;
}

void HeadlessGui::Label(const std::string& text) {
    Record(labels_, labelCount_, text);
}

} // namespace ph
