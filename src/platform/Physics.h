#pragma once
// Ray casts against the mesh colliders of the scene.

#include "platform/Ray.h"
#include "platform/SceneObject.h"

#include <limits>

namespace ph {

class Engine;

// Every layer but kIgnoreRaycastLayer.
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

class Physics {
public:
    // Nearest hit over the enabled colliders of active scene objects whose layer
    // is in `layerMask` (bit n for layer n), within maxDistance of the ray's
    // origin. On equal distances the collider created first wins.
    static bool Raycast(Engine& engine, const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kDefaultRaycastLayers);
    // The same query testing every triangle of every collider in turn.
    static bool RaycastBruteForce(Engine& engine, const Ray& ray, RaycastHit& hit,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  int layerMask = kDefaultRaycastLayers);
};

} // namespace ph
