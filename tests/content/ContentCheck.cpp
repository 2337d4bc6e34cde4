/*
 * Holds a scene's content against fixed limits and answers with one line of text per problem, an
 * empty list meaning none was found. The checks on parts, framing and reach work on a scene
 * already open in the engine and take their parts from the GameManager through Parts().
 * CheckFramingShapes resizes the screen, refits the camera and runs CheckFraming for each shape,
 * then puts the size back. SlotColours and Backdrop collect the colours that CheckBackdrop
 * compares. Triangles, pictures and display names are judged from the arguments alone.
 */
#include "content/ContentCheck.h"

#include "app/Autoplay.h"
#include "camera/CameraManager.h"
#include "colouring/GameManager.h"
#include "colouring/PartReach.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/ViewFraming.h"
#include "platform/core/Engine.h"
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace ph::content {

// The colour science and the palette rule are the game's (colouring/PaletteRules).

using palette::Hex;

namespace {
// One decimal keeps the colour distances readable in a message, where std::to_string would print
// six.
std::string Fixed1(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}
} // namespace

// [SECTION] Palette

std::vector<PaletteEntry> SlotColours(SceneObject& modelRoot) {
    // Gives one entry per material slot, so a material used on three slots comes three times.
    // CheckBackdrop drops the repeated names itself.
    std::vector<PaletteEntry> out;
    for (MeshRenderer* part : modelRoot.GetInChildren<MeshRenderer>()) {
        for (const Material& slot : part->materials) {
            out.push_back({slot.name, slot.color});
        }
    }
    return out;
}

// [SECTION] Parts, framing and reach

namespace {

// References whose part no longer exists are left out. Without a GameManager the list is empty,
// which CheckParts reports as a problem.
std::vector<MeshRenderer*> Parts(Engine& engine) {
    std::vector<MeshRenderer*> parts;
    if (GameManager* gm = engine.FindComponent<GameManager>()) {
        for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
            if (MeshRenderer* part = ref.get()) {
                parts.push_back(part);
            }
        }
    }
    return parts;
}

} // namespace

std::vector<std::string> CheckParts(Engine& engine, const std::string& scene) {
    std::vector<std::string> problems;
    std::vector<MeshRenderer*> parts = Parts(engine);
    if (parts.empty()) {
        return {scene + ": no parts (is the controller there, and a model under the object tagged "
                        "\"Scene\"?)"};
    }
    std::set<std::string> names;
    for (MeshRenderer* part : parts) {
        const std::string& name = part->object().name;
        auto* collider = part->object().Get<Collider>();
        if (!collider || !collider->enabled || !collider->mesh) {
            problems.push_back(scene + ": part '" + name + "' has no enabled collider with a mesh");
        }
        // insert() fails from the second use of a name on, so three parts sharing one name give
        // two problems.
        if (!names.insert(name).second) {
            problems.push_back(scene + ": part name '" + name + "' is used by two parts");
        }
        if (name.empty()) {
            problems.push_back(scene + ": a part has no name");
        }
        if (!part->mesh || part->materials.empty()) {
            problems.push_back(scene + ": part '" + name + "' has no mesh or no material slot");
        }
    }
    return problems;
}

// Tests the view as it stands, so the camera must already be fitted to the current screen size.
// Every vertex of a part has to lie in the free area, narrowed at the left and right by a share of
// the screen's width.
std::vector<std::string> CheckFraming(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    ViewFraming* framing = ViewFraming::OfMain(engine);
    if (!camera || !framing) {
        return {scene + ": no main camera with a ViewFraming"};
    }
    const Rect area = framing->FreeArea();
    const float edge = kEdgeShare * engine.screenSize.x;
    // The tighter limit wins: with an edge of 20 pixels, a free area starting at 0 is cut to 20,
    // while one starting at 50 stays at 50. Top and bottom take no such margin.
    const Vec2 lo(std::max(area.x, edge), area.y);
    const Vec2 hi(std::min(area.max().x, engine.screenSize.x - edge), area.max().y);
    std::vector<std::string> problems;
    for (MeshRenderer* part : Parts(engine)) {
        // A part without a mesh has nothing to project, and CheckParts already reports it.
        if (!part->mesh) {
            continue;
        }
        const Transform& transform = part->object().transform;
        for (const Vec3& v : part->mesh->vertices) {
            Vec3 p = camera->WorldToScreenPoint(transform.TransformPoint(v));
            // The depth is tested too, because a point behind the near plane can still project to
            // a place within the limits.
            if (p.z <= camera->nearClipPlane || p.x < lo.x || p.y < lo.y || p.x > hi.x ||
                p.y > hi.y) {
                problems.push_back(scene + ": part '" + part->object().name +
                                   "' is cut off at the edge of the starting view");
                // One vertex outside is enough; going on would repeat the same problem for the
                // same part.
                break;
            }
        }
    }
    return problems;
}

std::vector<std::string> CheckFramingShapes(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    CameraManager* controls = camera ? camera->object().Get<CameraManager>() : nullptr;
    ViewFraming* framing = ViewFraming::OfMain(engine);
    if (!controls || !framing) {
        return {scene + ": no main camera with a CameraManager and a ViewFraming"};
    }
    const Vec2 screenBefore = engine.screenSize;
    std::vector<std::string> problems;
    for (const Shape& shape : kShapes) {
        // The size has to be set before FitStart(), which fits the camera to it. CheckFraming and
        // the fill test below then measure that fitted view.
        engine.screenSize = Vec2(shape.width, shape.height);
        controls->FitStart();
        // Passed on in place of the scene's name, so the problems found by CheckFraming also tell
        // at which shape they arose.
        const std::string at = scene + " at " + std::to_string(shape.width) + "x" +
                               std::to_string(shape.height) + " (" + shape.name + ")";
        std::vector<std::string> cut = CheckFraming(engine, at);
        problems.insert(problems.end(), cut.begin(), cut.end());
        float y = camera->object().transform.position().y;
        if (y < CameraManager::kMinHeight || y > CameraManager::kMaxHeight) {
            problems.push_back(at + ": the fitted camera stands at height " + std::to_string(y) +
                               ", outside the orbit band");
        }
        // The herd fills the free area across or down (it is not lost in it).
        Vec2 seenLo(1e30f, 1e30f), seenHi(-1e30f, -1e30f);
        for (MeshRenderer* part : Parts(engine)) {
            // A part without a mesh gets an empty list here, so the loop skips it and the pointer
            // is not followed.
            for (const Vec3& v : part->mesh ? part->mesh->vertices : std::vector<Vec3>{}) {
                Vec3 p = camera->WorldToScreenPoint(part->object().transform.TransformPoint(v));
                seenLo = glm::min(seenLo, Vec2(p));
                seenHi = glm::max(seenHi, Vec2(p));
            }
        }
        const Rect area = framing->FreeArea();
        // The larger share decides. A herd of 300 x 200 pixels in a free view of 500 x 800 has
        // shares of 0.6 and 0.25, and 0.6 is held against the minimum.
        Vec2 share = (seenHi - seenLo) / area.size();
        if (std::max(share.x, share.y) < kMinFill) {
            char text[160];
            std::snprintf(
                text, sizeof text,
                ": the herd fills only %.0f %% x %.0f %% of the free view (%.0f %% wanted "
                "one way)",
                share.x * 100, share.y * 100, kMinFill * 100);
            problems.push_back(at + text);
        }
    }
    // The size goes back first, so that the last fit is made for it. The camera is left in the
    // fitted starting view, not in the pose it may have had before the call.
    engine.screenSize = screenBefore;
    controls->FitStart();
    return problems;
}

std::vector<std::string> CheckReachable(Engine& engine, const std::string& scene) {
    SceneObject* plane = engine.FindByTag("Plane");
    if (!Camera::Main(engine) || !plane) {
        return {scene + ": no main camera or no object tagged \"Plane\" to turn about"};
    }
    // Every part from the views alone, before any is painted.
    std::vector<std::string> problems;
    // The plane's position is handed over as the point the views turn about, which is why a scene
    // without that object is turned away above.
    for (MeshRenderer* part :
         PartReach::Unreachable(engine, plane->transform.position(), Parts(engine), false)) {
        problems.push_back(scene + ": part '" + part->object().name +
                           "' cannot be tapped: no ray from the orbit band reaches it first");
    }
    return problems;
}

// [SECTION] Backdrop, size and pictures

std::vector<PaletteEntry> Backdrop(Engine& engine) {
    std::vector<PaletteEntry> out;
    if (Camera* camera = Camera::Main(engine)) {
        out.push_back({"the background", camera->backgroundColor});
    }
    if (SceneObject* setting = engine.FindByName("Setting")) {
        std::set<std::string> seen;
        for (MeshRenderer* part : setting->GetInChildren<MeshRenderer>()) {
            for (const Material& slot : part->materials) {
                // rfind with position 0 can match only at the start, so this asks whether the name
                // begins with "Ground". Only such names reach the set, and a repeated one is
                // listed once, with the colour of its first slot.
                if (slot.name.rfind("Ground", 0) == 0 && seen.insert(slot.name).second) {
                    out.push_back({"the ground '" + slot.name + "'", slot.color});
                }
            }
        }
    }
    return out;
}

std::vector<std::string> CheckBackdrop(const std::string& scene,
                                       const std::vector<PaletteEntry>& slots,
                                       const std::vector<PaletteEntry>& backdrop) {
    std::vector<std::string> problems;
    // The white must stay at index 0, since the loop below picks its own limit for that index.
    std::vector<PaletteEntry> colours{{"the unpainted white", Color::White()}};
    std::set<std::string> names;
    for (const PaletteEntry& slot : slots) {
        // Slots are told apart by name: the first one met gives the colour for all that share it.
        if (names.insert(slot.name).second) {
            colours.push_back({"colour '" + slot.name + "' " + Hex(slot.color), slot.color});
        }
    }
    for (const PaletteEntry& behind : backdrop) {
        // Every colour is held against every backdrop entry, so five named colours and two
        // backdrops make 12 comparisons with the white. A distance exactly at the limit passes.
        for (std::size_t i = 0; i < colours.size(); ++i) {
            double wanted = i == 0 ? kMinDeltaEWhiteBehind : kMinDeltaEColourBehind;
            double d = DeltaE2000(LabOf(colours[i].color), LabOf(behind.color));
            if (d < wanted) {
                problems.push_back(scene + ": " + colours[i].name + " is only " + Fixed1(d) +
                                   " from " + behind.name + " " + Hex(behind.color) +
                                   " (CIEDE2000, at least " + Fixed1(wanted) + " wanted)");
            }
        }
    }
    return problems;
}

std::vector<std::string> CheckTriangles(const std::string& scene, std::size_t triangles,
                                        bool paid) {
    const std::size_t budget = paid ? kMaxTrianglesPaid : kMaxTrianglesFree;
    // A scene exactly on its budget still passes.
    if (triangles <= budget) {
        return {};
    }
    return {scene + ": " + std::to_string(triangles) + " triangles with its ground, at most " +
            std::to_string(budget) + " for a " + (paid ? "paid" : "free") + " scene"};
}

// Reduces both pictures to 16 x 16 mean colours and gives the average CIEDE2000 distance between
// cells in the same place. Pictures of different sizes can therefore be compared, and two
// identical ones give 0.
double PictureDistance(const Sprite& a, const Sprite& b) {
    constexpr int kCells = 16;
    auto cells = [](const Sprite& s) {
        // With at least 16 pixels a side each cell holds at least one pixel, so the division by n
        // below is never by zero.
        if (s.width() != s.height() || s.width() < kCells) {
            throw std::invalid_argument(s.path() + ": not a square picture of 16 pixels or more");
        }
        std::vector<Lab> out;
        const int side = s.width();
        for (int cy = 0; cy < kCells; ++cy) {
            for (int cx = 0; cx < kCells; ++cx) {
                double sum[3] = {0, 0, 0};
                int n = 0;
                // Each cell ends where the next begins, so no pixel is missed or counted twice
                // when the side does not divide by 16. At 100 pixels, cell 2 takes rows 12 to 17
                // and cell 3 rows 18 to 24.
                for (int y = cy * side / kCells; y < (cy + 1) * side / kCells; ++y) {
                    for (int x = cx * side / kCells; x < (cx + 1) * side / kCells; ++x) {
                        // Pixels lie row by row, four bytes each. The cast makes the index be
                        // worked out in std::size_t; the fourth byte is left out of the mean.
                        const std::uint8_t* p =
                            &s.pixels()[(static_cast<std::size_t>(y) * side + x) * 4];
                        for (int k = 0; k < 3; ++k) {
                            sum[k] += p[k];
                        }
                        ++n;
                    }
                }
                Color mean{static_cast<float>(sum[0] / n / 255),
                           static_cast<float>(sum[1] / n / 255),
                           static_cast<float>(sum[2] / n / 255), 1};
                out.push_back(LabOf(mean));
            }
        }
        return out;
    };
    std::vector<Lab> x = cells(a), y = cells(b);
    double total = 0;
    // cells() returns 256 entries for either picture, so one index serves both lists.
    for (std::size_t i = 0; i < x.size(); ++i) {
        total += DeltaE2000(x[i], y[i]);
    }
    return total / static_cast<double>(x.size());
}

// [SECTION] Names

std::vector<std::string> CheckDisplayNames(const std::map<std::string, std::string>& names) {
    std::vector<std::string> problems;
    std::map<std::string, std::string> firstWith; // display name -> first scene bearing it
    for (const auto& [scene, name] : names) {
        if (name.empty()) {
            problems.push_back(scene + ": no \"displayName\" in its screen data");
            // Scenes without a name stop here, so that several of them are not also reported as
            // sharing one.
            continue;
        }
        // emplace() leaves an existing entry as it is, so a third scene with the same name is
        // again set against the first. The map is sorted by scene, which makes that the first in
        // sort order.
        auto [at, added] = firstWith.emplace(name, scene);
        if (!added) {
            problems.push_back(scene + ": display name '" + name + "' is " + at->second + "'s too");
        }
    }
    return problems;
}

} // namespace ph::content
