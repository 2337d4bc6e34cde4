#pragma once
// Whether a tap can reach a part: the one reach test of autoplay, of the
// content check and of an imported model's check. A part is reached where the
// ray through a screen point, clear of the user interface, meets it before any
// other enabled collider; the points tried are the centroids of a spread of at
// most kSamplesPerSlot triangles of each slot. The views tried are the
// camera's pose and its orbit band about the pivot (the object tagged
// "Plane"): kOrbitTurns turns at each of the kOrbitHeights heights the camera
// can stand at (CameraManager keeps it between its least and greatest height).

#include "platform/base/Math.h"

#include <vector>

namespace ph {

class Engine;
class MeshRenderer;

class PartReach {
public:
    static constexpr std::size_t kSamplesPerSlot = 48;
    static constexpr int kOrbitTurns = 12;
    static constexpr float kOrbitHeights[] = {5.5f, 8.0f, 12.0f, 16.0f};

    // A screen point whose ray through the main camera hits `part` first, on a
    // triangle of a slot that is grey (or of any slot when !greyOnly), clear of
    // the UI. False when no such point is in view.
    static bool ScreenPointOnPart(Engine& engine, MeshRenderer& part, Vec2& screenPoint,
                                  bool greyOnly);
    // Inside the screen, by a pixel, with no user interface under it.
    static bool IsFreeForPainting(Engine& engine, const Vec2& screenPoint);

    // The parts of `parts` that no ray reaches first from the main camera's
    // pose or its orbit band about `pivot`. With `painting`, a part reached is
    // taken as painted, as a player would paint it: its collider is off while
    // the others are tried again, until no more are reached (the colliders are
    // left as they were). The camera is left where it was.
    static std::vector<MeshRenderer*> Unreachable(Engine& engine, Vec3 pivot,
                                                  std::vector<MeshRenderer*> parts, bool painting);
};

} // namespace ph
