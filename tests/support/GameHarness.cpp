#include "support/GameHarness.h"

#include "app/GameTypes.h"

namespace ph::test {

GameHarness::GameHarness() {
    RegisterGameTypes();
}

} // namespace ph::test
