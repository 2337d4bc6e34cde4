#include "support/GameHarness.h"

#include "app/GameServices.h"
#include "app/GameTypes.h"

namespace ph::test {

GameHarness::GameHarness() : Harness(&ResetGameServices) {
    RegisterGameTypes();
}

} // namespace ph::test
