#pragma once
// The palette numbers on the model: each part still to paint shows the
// number of its colour (as the colour's palette button shows it), placed by
// NumberPlacement, the selected colour's numbers larger and light on its grey
// parts. A painted part shows none. The colouring controller adds it beside
// itself on load; it hands the numbers to the renderer through a WorldLabels
// on its object.
//
// The numbers are placed again only when what they depend on has changed
// since the last frame: the camera's placement or field of view, the screen's
// size, a slot's colouring state, or the palette's numbers or selection. A
// still view costs one look at the slots a frame and no ray cast; no frame
// allocates once the buffers have grown to the scene.

#include "colouring/NumberPlacement.h"
#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

class GameManager;
class Image;
class MeshRenderer;
class Text;

class PartNumbers : public Behaviour {
    PH_COMPONENT(PartNumbers)
public:
    void OnUpdate() override;

    // The numbers shown, as last placed.
    const std::vector<PartNumber>& shown() const { return shown_; }
    // The palette they were placed with: a number's colour and text.
    const NumberPlacement::Palette& palette() const { return palette_; }
    // How many times they have been placed.
    std::uint64_t placements() const { return placements_; }

    // How the numbers look: dark grey on the white parts, and for the
    // selected colour white with a dark halo on its grey parts.
    static constexpr Color kColor{0.36f, 0.36f, 0.4f, 1.0f};
    static constexpr Color kHalo{1.0f, 1.0f, 1.0f, 0.6f};
    static constexpr Color kEmphasisColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kEmphasisHalo{0.08f, 0.08f, 0.1f, 0.9f};

private:
    // Everything the placement depends on, as last placed.
    struct Inputs {
        Mat4 camera{0.0f};
        float fieldOfView = 0;
        Vec2 screen{0.0f};
        std::vector<std::uint8_t> slots;  // 0 painted, 1 white, 2 grey, part after part
        std::vector<std::string> numbers; // by palette index; "" for a colour without a button
        int selected = -1;                // palette index of the selected colour, or -1
        bool operator==(const Inputs& other) const = default;
    };
    // A palette button's number label and swatch.
    struct Button {
        ObjectRef button;
        ComponentRef<Text> label;
        ComponentRef<Image> swatch;
    };
    // False without a camera. Allocates nothing once its buffers have grown.
    bool ReadInputs(const GameManager& gm, Inputs& inputs);
    void Publish();

    Inputs last_;
    Inputs now_; // reused from frame to frame
    // The palette buttons, found again when the engine's objects or
    // components have changed (Engine::generation).
    std::vector<Button> buttons_;
    std::uint64_t buttonsGeneration_ = 0;
    std::vector<SceneObject*> found_;
    bool placed_ = false;
    NumberPlacement placement_;
    NumberPlacement::Palette palette_;
    std::vector<const MeshRenderer*> parts_;
    std::vector<PartNumber> shown_;
    std::uint64_t placements_ = 0;
};

} // namespace ph
