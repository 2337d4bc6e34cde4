/*
 * Advances the alpha fades of the scene's visuals and reports whether one is still running.
 */
#include "platform/ui/UiFades.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiVisual.h"

namespace ph {

void UiFades::Run(Engine& engine) {
    engine.FindComponents(visuals_);
    for (UiVisual* visual : visuals_) {
        visual->TickFade(engine.time.gameSeconds, engine.time.realSeconds);
    }
}

// One running fade is enough; without visuals the answer is false.
bool UiFades::Busy(const Engine& engine) const {
    bool fading = false;
    engine.ForEachComponent<UiVisual>(
        [&](UiVisual* visual) { fading = fading || visual->fading(); });
    return fading;
}

} // namespace ph
