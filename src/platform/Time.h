#pragma once
// Frame time as the engine hands it to behaviours; set by Engine::Step.

namespace ph {

struct Time {
    float deltaTime = 0;         // game seconds of this frame: real duration × timeScale
    float unscaledDeltaTime = 0; // real seconds of this frame
    float timeScale = 1;         // = 1; 0 stands game time still
    double time = 0;             // game seconds since the engine started
    double realtimeSinceStartup = 0;
    long frameCount = 0; // frames stepped so far
};

} // namespace ph
