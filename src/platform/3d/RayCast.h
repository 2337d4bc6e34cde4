#pragma once
// Ray casts against the colliders of the scene.

#include "platform/3d/Ray.h"
#include "platform/core/SceneObject.h"

#include <limits>

namespace ph {

class Engine;

// Every layer but kIgnoreRayCastLayer.
inline constexpr int kDefaultRayCastLayers = ~(1 << kIgnoreRayCastLayer);

// Nearest hit over the enabled colliders of active scene objects whose layer
// is in `layerMask` (bit n for layer n), within maxDistance of the ray's
// origin. On equal distances the collider created first wins.
bool CastRay(Engine& engine, const Ray& ray, RayHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(),
             int layerMask = kDefaultRayCastLayers);
// Whether the ray meets one of the object's colliders that CastRay would test
// (enabled, active, on a layer of the mask) within maxDistance, tested as
// CastRay tests them: when false, no CastRay of this ray hits the object.
// Cheaper than CastRay where most rays miss the object.
bool RayMeetsObject(Engine& engine, const Ray& ray, const SceneObject& object,
                    float maxDistance = std::numeric_limits<float>::infinity(),
                    int layerMask = kDefaultRayCastLayers);
// The same query testing every triangle of every collider in turn.
bool CastRayBruteForce(Engine& engine, const Ray& ray, RayHit& hit,
                       float maxDistance = std::numeric_limits<float>::infinity(),
                       int layerMask = kDefaultRayCastLayers);

} // namespace ph
