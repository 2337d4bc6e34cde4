#include "devtools/ClickCounter.h"

#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"

#include <string>

namespace ph {

void ClickCounter::Increment() {
    ++count;
    if (Text* label = object().Get<Text>()) {
        label->text = std::to_string(count);
    }
    Debug::Log("ClickCounter: " + object().name + " pressed " + std::to_string(count) +
               (count == 1 ? " time" : " times"));
}

} // namespace ph
