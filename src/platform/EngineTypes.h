#pragma once

namespace ph {

// Registers every engine component that screen data can create (EngineTypes.cpp).
void RegisterEngineTypes();

} // namespace ph
