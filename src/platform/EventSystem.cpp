#include "platform/EventSystem.h"

#include "platform/Engine.h"

namespace ph {

// Placeholder until the UI model lands: no graphics, so nothing is under a pointer.
void EventSystem::Process(Engine&) {
    fingersOverUI_.clear();
    mouseOverUI_ = false;
}

bool EventSystem::IsPointerOverUI(int) const {
    return false;
}
bool EventSystem::IsMouseOverUI() const {
    return mouseOverUI_;
}
std::vector<Graphic*> EventSystem::RaycastAll(Engine&, Vec2) const {
    return {};
}

} // namespace ph
