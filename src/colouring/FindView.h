#pragma once
// The painting screen's free ways round the model: "find" turns and zooms the
// view to the nearest part still to paint of the selected colour (of any
// colour when none is selected), "fit" brings back the view of the start.
// Both move the camera eased, in kMoveSeconds.

#include "platform/core/Behaviour.h"

#include <vector>

namespace ph {

class MeshRenderer;

class FindView : public Behaviour {
    PH_COMPONENT(FindView)
public:
    static constexpr float kMoveSeconds = 0.5f; // at most 0.6 s
    // A found part is shown with room round it: its box grown to at least
    // this share of the herd's size, then by kContext.
    static constexpr float kMinPartShare = 0.1f;
    static constexpr float kContext = 1.8f;

    // The find button: frames the nearest part left to paint. Nothing when no
    // part is left or there is no framing camera.
    void FindPart();
    // The fit button: back to the start's view.
    void FitView();

    // The parts left to paint of the selected colour (grey), or when none is
    // grey, every part with an unpainted (white) slot.
    static std::vector<MeshRenderer*> PartsLeft(Engine& engine);
    // Moves the view, keeping its orientation, to show all `parts` (the hint's
    // marked parts with their markers' places) in the free area.
    static void FrameParts(Engine& engine, const std::vector<MeshRenderer*>& parts,
                           float seconds = kMoveSeconds);
};

} // namespace ph
