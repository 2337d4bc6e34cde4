#pragma once
// The rules a palette of colours keeps so that a player can read and finish a
// scene, in one place for the content check of the shipped scenes
// (tests/content/ContentCheck) and the import of a player's own model
// (importing/ModelImport), which also makes a palette from a model's colours:
// - colours are display (sRGB) colours; CIEDE2000 on CIE L*a*b* (D65) tells
//   how far apart two look, with normal vision and under simulated protanopia,
//   deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009);
// - the shipped scenes must keep every rule (CheckPalette); an imported model's
//   colours are brought into line by MakePalette, and what is left of
//   CheckPalette is a warning.

#include "platform/base/Math.h"

#include <array>
#include <string>
#include <vector>

namespace ph::palette {

inline constexpr float kMinDeltaE = 8.0f;      // CIEDE2000 between two palette colours
inline constexpr float kMinDeltaECvd = 3.0f;   // the same under simulated colour blindness
inline constexpr float kMinDeltaEState = 8.0f; // from the unpainted white and the selection grey
inline constexpr int kMinColours = 5;
inline constexpr int kMaxColours = 20;
// Imported colours closer than this look the same: they become one colour.
inline constexpr float kSameColourDeltaE = 3.0f;

using Lab = std::array<double, 3>;
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
const char* VisionName(Vision v);

// CIE L*a*b* (D65) of a display (sRGB) colour, seen with `vision`.
Lab LabOf(const Color& display, Vision vision = Vision::Normal);
// CIEDE2000 colour difference (Sharma, Wu and Dalal 2005).
double DeltaE2000(const Lab& x, const Lab& y);
// The sRGB transfer curve and its inverse, per channel (alpha kept).
Color DisplayFromLinear(const Color& linear);
Color LinearFromDisplay(const Color& display);
// "#rrggbb".
std::string Hex(const Color& c);

struct PaletteEntry {
    std::string name;
    Color color;
};

// Every slot of one name has one colour; no colour is (or looks like) white or
// grey; differently named materials never share a colour; 5 to 20 colours, each
// pair told apart with normal vision and under protanopia, deuteranopia and
// tritanopia. One line per problem, starting with `scene`.
std::vector<std::string> CheckPalette(const std::string& scene,
                                      const std::vector<PaletteEntry>& slots);

// One colour of a model to be imported: a material (or a primitive's own
// colour), its display colour and the surface area it covers.
struct Source {
    std::string name;
    Color display;
    double area = 0;
};

// The palette of an imported model: `colours` (unique names, opaque), the
// colour each source became (`colourOf`, by index), and in plain words what
// was merged or moved (`notes`).
struct Plan {
    std::vector<PaletteEntry> colours;
    std::vector<std::size_t> colourOf;
    std::vector<std::string> notes;
};

// Sources whose colours lie within kSameColourDeltaE become one colour (the
// area-weighted mean in linear light, named after the first); more than
// kMaxColours are merged down by nearest pairs; a colour equal to the white of
// an unpainted part or the selection grey, or read as one by the colour match,
// or closer to it than kSameColourDeltaE, is moved just far enough away.
Plan MakePalette(const std::vector<Source>& sources);

} // namespace ph::palette
