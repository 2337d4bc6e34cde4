#pragma once
// A palette button. Tapping it selects its colour: the uncoloured slots of that
// colour turn grey, the previous selection's grey slots turn white again, the
// button is enlarged and its number label turns white (the mark of the one
// selected button).

#include "platform/3d/MaterialRef.h"
#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"

#include <cstdint>
#include <vector>

namespace ph {

class GameManager;
class Material;

class ButtonX : public Behaviour {
    // Field and operation names are fixed by the game's design; do not rename.
    PH_COMPONENT(ButtonX)
public:
    // The tap action of every palette button.
    void ColorObjectButton();
    ScreenNeeds Needs(const std::string& screenName) const override;

    ComponentRef<GameManager> gameManagerClass; // looked up at every selection
    std::vector<MaterialRef> materialOfObject;  // scratch: the slots of one part
    Color colorOfButton;                        // the swatch colour; what painting applies
    MaterialRef colorToMaterial;                // the palette material; none until first selected
    std::int32_t countOfSameColors = 0;         // slots in the model of that material name
    std::int32_t countOfSameColorsleft = 0;     // of them, uncoloured at the last selection
    float progressOfOneColor = 0;               // fill added per painted slot; 0 until selected

    static constexpr float kSelectedScale = 1.3f;
    static constexpr float kSelectedInnerScale = 0.9f;
};

} // namespace ph
