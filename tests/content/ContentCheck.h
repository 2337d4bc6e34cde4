#pragma once
// The content check of the shipped colouring screens: what a scene's model
// must hold for a player to be able to read and finish it. Each check returns
// the problems it finds as lines naming the scene and the part or colour, empty
// when the scene passes. The palette thresholds are the model generator's too
// (tools/content/palette_rules.py, which says why 3 under colour-vision
// deficiency) and the model import's (colouring/PaletteRules).

#include "colouring/PaletteRules.h"
#include "platform/base/Math.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace ph {
class Engine;
class SceneObject;
class Sprite;
} // namespace ph

namespace ph::content {

// The palette's colour science and rule, shared with the model import.
using palette::DeltaE2000;
using palette::kMaxColours;
using palette::kMinColours;
using palette::kMinDeltaE;
using palette::kMinDeltaECvd;
using palette::kMinDeltaEState;
using palette::Lab;
using palette::LabOf;
using palette::PaletteEntry;
using palette::Vision;
using palette::VisionName;

inline constexpr float kMinDeltaEWhiteBehind = 15.0f; // the unpainted white against the backdrop
inline constexpr float kMinDeltaEColourBehind = 8.0f; // each palette colour against the backdrop
// Finished pictures closer than this (PictureDistance) read as the same scene.
inline constexpr double kMinPictureDistance = 10.0;
inline constexpr int kMaxTrianglesPaid = 30000; // parts and ground of a scene together
inline constexpr int kMaxTrianglesFree = 5000;

// The slots of a model as (material name, colour), in part and slot order.
std::vector<PaletteEntry> SlotColours(SceneObject& modelRoot);

// Every slot of one name has one colour; no colour is (or looks like) white or
// grey; differently named materials never share a colour; 5 to 20 colours, each
// pair told apart with normal vision and under protanopia, deuteranopia and
// tritanopia.
using palette::CheckPalette;

// On an opened colouring screen (its controller started): every part has an
// enabled collider with a mesh and a name of its own.
std::vector<std::string> CheckParts(Engine& engine, const std::string& scene);

// On an opened colouring screen: every vertex of every part projects inside
// the part of the screen the interface leaves free (ViewFraming::FreeArea)
// from the camera as it stands, and none within kEdgeShare of the screen's
// width from its left or right edge.
std::vector<std::string> CheckFraming(Engine& engine, const std::string& scene);

inline constexpr float kEdgeShare = 0.02f; // of the width, kept clear at each side
inline constexpr float kMinFill = 0.6f;    // of the free view, across or down
struct Shape {
    int width, height;
    const char* name;
};
// Phones from 9:16 to 9:21.5, tablets at 3:4, landscape.
inline constexpr Shape kShapes[] = {
    {1080, 1920, "9:16"},
    {1170, 2532, "9:19.5"},
    {1080, 2400, "9:20"},
    {1080, 2580, "9:21.5"},
    {1536, 2048, "3:4"},
    {2048, 1536, "4:3 landscape"},
    {1920, 1080, "16:9 landscape"},
    {2532, 1170, "19.5:9 landscape"},
};
// The start fitted again (CameraManager::FitStart) on each of kShapes: then
// CheckFraming holds, the camera stands in the orbit band, and the herd fills
// at least kMinFill of the free view across or down. The screen size and the
// fitted start are put back afterwards.
std::vector<std::string> CheckFramingShapes(Engine& engine, const std::string& scene);

// On an opened colouring screen: every part is hit first by a ray through some
// free screen point (not under a control) from some camera position of the
// orbit band: the start, and 12 turns of 30 degrees at four heights. The main
// camera is left where it started.
std::vector<std::string> CheckReachable(Engine& engine, const std::string& scene);

// What lies behind the herd on an opened colouring screen: the main camera's
// background colour, then the surfaces of the ground (the materials named
// "Ground..." of the object named "Setting"), each named for the report.
std::vector<PaletteEntry> Backdrop(Engine& engine);

// The unpainted white and every palette colour (one entry per name) stand out
// against each backdrop entry: CIEDE2000 at least kMinDeltaEWhiteBehind and
// kMinDeltaEColourBehind.
std::vector<std::string> CheckBackdrop(const std::string& scene,
                                       const std::vector<PaletteEntry>& slots,
                                       const std::vector<PaletteEntry>& backdrop);

// The triangles of a scene's parts and ground within its budget.
std::vector<std::string> CheckTriangles(const std::string& scene, std::size_t triangles, bool paid);

// How different two pictures look: the mean CIEDE2000 between the 16 x 16
// block averages of the two (so layout and colour count, single pixels not).
// Both must be square and at least 16 pixels wide.
double PictureDistance(const Sprite& a, const Sprite& b);

// Every scene has a display name ("" when its screen data has none) that no
// other scene has: the gallery tells the scenes apart by it.
std::vector<std::string> CheckDisplayNames(const std::map<std::string, std::string>& names);

} // namespace ph::content
