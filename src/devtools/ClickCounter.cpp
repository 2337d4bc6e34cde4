/*
 * Keeps the tally in the component itself, so counting and logging go on even when the object has
 * no Text.
 */
#include "devtools/ClickCounter.h"

#include "platform/base/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

#include <string>

namespace ph {

void ClickCounter::Increment() {
    ++count;
    if (Text* label = object().Get<Text>()) {
        label->text = std::to_string(count);
    }
    Log::Info("ClickCounter: " + object().name + " pressed " + std::to_string(count) +
              (count == 1 ? " time" : " times"));
}

} // namespace ph
