#pragma once
// The one object that carries the game's ad service across screens: tagged
// "AdsObject", cloned from a screen's template by whichever screen opens
// first, and kept for the rest of the run.

#include "platform/core/ObjectRef.h"

namespace ph {

class Engine;

struct AdsObject {
    static constexpr const char* kTag = "AdsObject";

    // Clones adsObjectTemplate (when set) and keeps the clone across screens,
    // unless an object tagged kTag exists already.
    static void CloneIfMissing(Engine& engine, const ObjectRef& adsObjectTemplate);
};

} // namespace ph
