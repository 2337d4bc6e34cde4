#pragma once
// A perspective camera on its object: it looks along the object's +z with +y up
// (left-handed). Screen points are pixels of engine().screenSize with the origin
// at the lower-left corner and y up.

#include "platform/3d/Ray.h"
#include "platform/base/Math.h"
#include "platform/core/Component.h"

namespace ph {

class Engine;

class Camera : public Component {
    PH_COMPONENT(Camera)

public:
    float fieldOfView = 60.0f;                       // = 60; vertical, degrees
    float nearClipPlane = 0.3f;                      // = 0.3
    float farClipPlane = 1000.0f;                    // = 1000
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f}; // = (0.19, 0.3, 0.47, 1)

    // The first enabled camera on an active object tagged "MainCamera", else the
    // first enabled camera on an active object; null when there is none.
    static Camera* Main(Engine& engine);

    // Width over height of the engine's screen.
    float aspect() const;
    // World to camera space (the object's scale is ignored).
    Mat4 ViewMatrix() const;
    // Camera space to clip space, left-handed, depth -1 (near) .. 1 (far).
    Mat4 ProjectionMatrix(float aspectRatio) const;

    // The ray from the near plane through the screen point, away from the camera.
    Ray ScreenPointToRay(const Vec2& screenPixels) const;
    // ScreenPointToRay for many points of one view: the camera's placement,
    // lens and screen taken once (the same rays, bit for bit, while none of
    // them changes).
    class Rays {
    public:
        explicit Rays(const Camera& camera);
        Ray operator()(const Vec2& screenPixels) const;

    private:
        Vec2 size_;
        float tanHalf_, widthOverHeight_, near_;
        Vec3 position_;
        Quat rotation_;
    };
    // The world point shown at screen (x, y) at distance z in front of the
    // camera, measured along its forward axis.
    Vec3 ScreenToWorldPoint(const Vec3& screenPixelsAndDistance) const;
    // Screen (x, y) in pixels of a world point, and z = its depth along the
    // camera's forward axis (negative behind the camera).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

private:
    // Camera-space direction (x, y, 1) through a screen point.
    Vec3 ViewDirection(const Vec2& screenPixels) const;
};

} // namespace ph
