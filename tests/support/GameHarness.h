#pragma once
// The headless harness with the game's behaviours registered, so that the
// shipped screens and fixtures naming game behaviours open; it resets the
// game's services with the engine's (ResetGameServices).

#include "support/Harness.h"

namespace ph::test {

class GameHarness : public Harness {
public:
    GameHarness();
};

} // namespace ph::test
