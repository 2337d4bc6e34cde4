/*
 * Hands out the lowest id not in use.
 */
#include "backend/sdl/FingerIds.h"

namespace ph {

int FingerIds::Acquire() {
    int id = 0;
    // With 0 and 2 taken, stops at 1.
    while (used_.count(id)) {
        ++id;
    }
    used_.insert(id);
    return id;
}

} // namespace ph
