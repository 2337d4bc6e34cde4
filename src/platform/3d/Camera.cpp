/*
 * Converts between screen pixels and world space for a perspective camera and picks the camera to
 * view through. Going out, a pixel becomes a camera-space direction whose z is 1, so scaling it by
 * a depth gives a point at that depth; the object's position and rotation then carry it into the
 * world. WorldToScreenPoint runs the same steps backwards. Rays holds copies of what the direction
 * needs, so that many pixels can be turned into rays without asking the camera and engine again.
 */
#include "platform/3d/Camera.h"

#include "platform/core/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace ph {

// A tagged camera wins wherever it stands in the list. Once one is found the remaining visits
// return at once, so the first of several tagged ones is kept.
Camera* Camera::Main(Engine& engine) {
    // Walks the engine's kept list of cameras: no list is made per call.
    Camera* main = nullptr;
    Camera* fallback = nullptr;
    engine.ForEachComponent<Camera>([&](Camera* camera) {
        if (main || !camera->enabled) {
            return;
        }
        if (camera->object().tag == "MainCamera") {
            main = camera;
        } else if (!fallback) {
            fallback = camera;
        }
    });
    return main ? main : fallback;
}

float Camera::aspect() const {
    Vec2 size = engine().screenSize;
    // A screen without height would divide by zero; it counts as square instead.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = object().transform;
    Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The matrix inverted holds only translation and rotation, so the camera's own position maps
    // to the origin.
    return glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix(float aspectRatio) const {
    // The LH_NO variant fixes handedness and the -1 to 1 depth range whatever GLM's configuration
    // macros say.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClipPlane,
                                 farClipPlane);
}

Vec3 Camera::ViewDirection(const Vec2& screenPixels) const {
    Vec2 size = engine().screenSize;
    // Pixel 600 of an 800 wide screen gives 2 * 600 / 800 - 1 = 0.5. A screen of no size gives 0,
    // the centre.
    float ndcX = size.x > 0.0f ? 2.0f * screenPixels.x / size.x - 1.0f : 0.0f;
    float ndcY = size.y > 0.0f ? 2.0f * screenPixels.y / size.y - 1.0f : 0.0f;
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    return Vec3(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
}

Ray Camera::ScreenPointToRay(const Vec2& screenPixels) const {
    return Rays(*this)(screenPixels);
}

// The values are copies: a Rays object must be made again after the camera or the screen changes.
Camera::Rays::Rays(const Camera& camera)
    : size_(camera.engine().screenSize),
      tanHalf_(std::tan(glm::radians(camera.fieldOfView) * 0.5f)),
      widthOverHeight_(camera.aspect()), near_(camera.nearClipPlane),
      position_(camera.object().transform.position()),
      rotation_(camera.object().transform.rotation()) {}

Ray Camera::Rays::operator()(const Vec2& screenPixels) const {
    // As ViewDirection, with what it takes of the camera taken before.
    float ndcX = size_.x > 0.0f ? 2.0f * screenPixels.x / size_.x - 1.0f : 0.0f;
    float ndcY = size_.y > 0.0f ? 2.0f * screenPixels.y / size_.y - 1.0f : 0.0f;
    Vec3 view(ndcX * tanHalf_ * widthOverHeight_, ndcY * tanHalf_, 1.0f);
    // Since view.z is 1, view * near_ lies at depth near_, which puts the origin on the near
    // plane.
    return Ray(position_ + rotation_ * (view * near_), rotation_ * view);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screenPixelsAndDistance) const {
    const Transform& t = object().transform;
    Vec3 view = ViewDirection(Vec2(screenPixelsAndDistance)) * screenPixelsAndDistance.z;
    return t.position() + t.rotation() * view;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Transform& t = object().transform;
    Vec3 view = glm::inverse(t.rotation()) * (world - t.position());
    Vec2 size = engine().screenSize;
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float depth = view.z;
    // A point in the camera's own plane has no image; keep the numbers finite.
    float divisor = std::fabs(depth) > 1e-20f ? depth : std::copysign(1e-20f, depth);
    // Behind the camera the negative depth mirrors x and y through the centre, so callers must
    // look at the sign of the returned z.
    float ndcX = view.x / (divisor * tanHalf * aspect());
    float ndcY = view.y / (divisor * tanHalf);
    return Vec3((ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, depth);
}

} // namespace ph
