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
#include <string>
#include <vector>

namespace ph {
class Engine;
class SceneObject;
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
// the screen from the starting camera.
std::vector<std::string> CheckFraming(Engine& engine, const std::string& scene);

// On an opened colouring screen: every part is hit first by a ray through some
// free screen point (not under a control) from some camera position of the
// orbit band: the start, and 12 turns of 30 degrees at four heights. The main
// camera is left where it started.
std::vector<std::string> CheckReachable(Engine& engine, const std::string& scene);

} // namespace ph::content
