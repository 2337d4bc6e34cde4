/*
 * Turns the camera's view height at the object's depth into a local scale, on start and again on
 * each update.
 */
#include "platform/ConstantScreenSize.h"

#include "platform/3d/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

#include <cmath>

namespace ph {

void ConstantScreenSize::Fit() {
    Camera* camera = Camera::Main(engine());
    if (!camera) {
        return;
    }
    float depth = camera->WorldToScreenPoint(object().transform.position()).z;
    if (depth <= camera->nearClipPlane) {
        return; // behind the camera: not seen, left as it is
    }
    float ownHeight = 1;
    if (const UiRect* rect = object().Get<UiRect>()) {
        // The floor keeps the division below away from zero.
        ownHeight = std::max(rect->sizeBeyondAnchors().y, 1e-3f);
    }
    // Full view height at this depth: depth 10 and 60 degrees give about 11.55, so a share of 0.07
    // covers 0.81 units.
    float visible = 2 * depth * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    float scale = screenShare * visible / ownHeight;
    const Vec3 parent = object().parent() ? object().parent()->transform.worldScale() : Vec3(1);
    // Dividing by the parent's world scale cancels it out.
    Vec3 local = Vec3(scale) / glm::max(parent, Vec3(1e-6f));
    if (glm::length(local - object().transform.localScale()) > 1e-6f * scale) {
        object().transform.SetLocalScale(local);
    }
}

} // namespace ph
