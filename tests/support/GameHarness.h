#pragma once
// The headless harness with the game's behaviours registered, so that the
// shipped screens and fixtures naming game behaviours open.

#include "support/Harness.h"

namespace ph::test {

class GameHarness : public Harness {
public:
    GameHarness();
};

} // namespace ph::test
