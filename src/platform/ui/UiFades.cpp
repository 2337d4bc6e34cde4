#include "platform/ui/UiFades.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiVisual.h"

namespace ph {

void UiFades::Run(Engine& engine) {
    for (UiVisual* visual : engine.FindComponents<UiVisual>()) {
        visual->TickFade(engine.time.gameSeconds, engine.time.realSeconds);
    }
}

} // namespace ph
