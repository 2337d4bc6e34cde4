#include "guide/GuideController.h"

#include "guide/CircleGuide.h"
#include "guide/RectGuide.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

#include <stdexcept>

namespace ph {

void GuideController::OnLoad() {
    mask = object().Get<Image>();
    if (!mask) {
        throw std::runtime_error(kNoMask);
    }
    if (rectMat.empty() || circleMat.empty()) {
        throw std::runtime_error(kNoMaterial);
    }
    circleGuide = object().Get<CircleGuide>();
    rectGuide = object().Get<RectGuide>();
}

bool GuideController::Accepts(Vec2, const Component*) const {
    // No target is ever framed, so the mask catches no touch anywhere.
    return false;
}

} // namespace ph
