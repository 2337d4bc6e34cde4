/*
 * Hands a routine to the engine with this behaviour as owner.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"

namespace ph {

void Behaviour::StartRoutine(Routine routine) {
    engine().StartRoutine(*this, std::move(routine));
}

} // namespace ph
