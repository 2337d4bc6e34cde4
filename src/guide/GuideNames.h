#pragma once
// The object tags the guide's screens provide for it: the canvas its overlays
// are cloned under, on the home screen and on the guide's scene. The guide
// finds the palette by the colouring scene's names (colouring/ColouringNames.h).

namespace ph {

struct GuideNames {
    static constexpr const char* kCanvas = "Canvas";
};

} // namespace ph
