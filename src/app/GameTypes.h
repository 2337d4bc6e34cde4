#pragma once

namespace ph {

// Registers every game behaviour that screen data can name (GameTypes.cpp), and
// the engine's own components with them.
void RegisterGameTypes();

} // namespace ph
