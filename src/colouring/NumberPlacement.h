#pragma once
// Where the palette numbers stand on the model: one number for each colour
// still to paint on a part (its white or grey slots of one material name),
// at the visible centre of the part's face toward the camera, at a size its
// visible face can hold. A part seen too small for a legible number shows
// none (zooming in brings it), and so does a part hidden behind others.
//
// What the camera sees of a part is found by ray casts through a grid of
// screen points over the part's screen box (at most kMostCells a side): a
// cell is the part's when its ray's first hit is one of the part's slots of
// that colour. The number stands in the cell farthest from the colour's edge
// on the screen (the centre of the largest square of such cells; of equals,
// the one nearest their centre), on the part's surface there.

#include "platform/base/Math.h"

#include <string>
#include <vector>

namespace ph {

class Camera;
class Engine;
class MeshRenderer;

struct PartNumber {
    const MeshRenderer* part = nullptr;
    int colour = -1;         // palette index of the slots it stands for
    bool emphasised = false; // of the selected colour
    Vec3 position{0.0f};     // on the part's surface, world space
    Vec2 screen{0.0f};       // where that shows, pixels of Engine::screenSize (y up)
    float fontPixels = 0;    // the font size it is drawn at
};

class NumberPlacement {
public:
    // The palette by index: each colour's material name and its number.
    struct Palette {
        std::vector<std::string> materials;
        std::vector<std::string> numbers; // "" for a colour without one
        int selected = -1;                // the selected colour, or -1 for none
    };

    // Into `placed` (cleared first): the numbers of the parts' unpainted
    // slots whose material has a number, part by part in the given order, a
    // part's colours in slot order. Allocates nothing once its buffers and
    // `placed` have grown to the scene.
    void Place(Engine& engine, const Camera& camera, const std::vector<const MeshRenderer*>& parts,
               const Palette& palette, std::vector<PartNumber>& placed);

    // Font sizes as shares of the screen's shorter side: the smallest that
    // reads on a phone (about 12 CSS pixels on a 390-wide phone) and the
    // largest a number grows to on a part that fills the view.
    static constexpr float kSmallestFont = 0.03f;
    static constexpr float kLargestFont = 0.07f;
    // The selected colour's numbers are drawn this much larger.
    static constexpr float kEmphasis = 1.2f;
    // A digit's height and advance as shares of the font size, and the share
    // of the visible square a number may fill.
    static constexpr float kDigitHeight = 0.72f;
    static constexpr float kDigitAdvance = 0.56f;
    static constexpr float kFill = 0.8f;
    // Grid cells across a part's screen box on its longer side, at most; a
    // cell is never smaller than a third of the smallest digit.
    static constexpr int kMostCells = 8;

    // The font size a square of `side` pixels holds for `text`.
    static float FontFitting(float side, const std::string& text);

private:
    // The part's colours still to paint (palette indices, in slot order) into
    // colours_, and each slot's place among them in colourOfSlot_ (-1: painted,
    // or a colour without a number).
    void ColoursToPaint(const MeshRenderer& part, const Palette& palette);

    std::vector<int> colours_;
    std::vector<int> colourOfSlot_;
    std::vector<int> cells_;   // of the grid: the colour (place in colours_) seen, or -1
    std::vector<Vec3> points_; // of the grid: the surface point seen
    std::vector<int> distance_;
};

} // namespace ph
