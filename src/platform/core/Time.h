#pragma once
// Frame time as the engine hands it to behaviours; set by Engine::Step.

namespace ph {

struct Time {
    float gameSeconds = 0;            // game seconds of this frame: real duration × timeScale
    float realSeconds = 0;            // real seconds of this frame
    float timeScale = 1;              // = 1; 0 stands game time still
    double gameSecondsSinceStart = 0; // game seconds since the engine started
    double realSecondsSinceStart = 0;
    long frameCount = 0; // frames stepped so far
};

} // namespace ph
