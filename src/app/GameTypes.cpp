// Every game behaviour that screen data can name, with its fields and its
// button actions. The engine's components are registered in
// src/platform/EngineTypes.cpp.

#include "app/GameTypes.h"

#include "platform/EngineTypes.h"
#include "platform/TypeRegistry.h"

namespace ph {

void RegisterGameTypes() {
    RegisterEngineTypes();

    // [SECTION] Colouring scene

    // [SECTION] Camera

    // [SECTION] Guide

    // [SECTION] Developer tools
}

} // namespace ph
