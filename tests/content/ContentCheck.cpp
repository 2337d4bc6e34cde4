#include "content/ContentCheck.h"

#include "app/Autoplay.h"
#include "camera/CameraManager.h"
#include "colouring/GameManager.h"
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

// [SECTION] Colour science

namespace {

constexpr double kPi = 3.14159265358979323846;

double Linear(double u) {
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}

// Machado, Oliveira and Fernandes (2009), severity 1, on linear RGB.
constexpr double kCvd[3][3][3] = {
    {{0.152286, 1.052583, -0.204868},
     {0.114503, 0.786281, 0.099216},
     {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968},
     {0.280085, 0.672501, 0.047413},
     {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779},
     {-0.078411, 0.930809, 0.147602},
     {0.004733, 0.691367, 0.303900}},
};

double Degrees(double radians) {
    return radians * 180.0 / kPi;
}
double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

std::string Hex(const Color& c) {
    char text[16];
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Fixed1(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

} // namespace

const char* VisionName(Vision v) {
    switch (v) {
    case Vision::Normal:
        return "normal vision";
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    }
    return "?";
}

Lab LabOf(const Color& display, Vision vision) {
    double rgb[3] = {Linear(display.r), Linear(display.g), Linear(display.b)};
    if (vision != Vision::Normal) {
        const auto& m = kCvd[static_cast<int>(vision) - 1];
        double out[3];
        for (int i = 0; i < 3; ++i) {
            out[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
        }
        std::copy(out, out + 3, rgb);
    }
    double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE2000(const Lab& x, const Lab& y) {
    const double L1 = x[0], a1 = x[1], b1 = x[2], L2 = y[0], a2 = y[1], b2 = y[2];
    const double p25 = std::pow(25.0, 7);
    double cBar = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + p25)));
    double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) {
            return 0.0;
        }
        double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
    double dLp = L2 - L1, dCp = c2p - c1p;
    double dhp = 0;
    if (c1p * c2p != 0) {
        dhp = h2p - h1p;
        if (dhp > 180) {
            dhp -= 360;
        } else if (dhp < -180) {
            dhp += 360;
        }
    }
    double dHp = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dhp / 2));
    double lBar = (L1 + L2) / 2, cBarP = (c1p + c2p) / 2;
    double hBar = h1p + h2p;
    if (c1p * c2p != 0) {
        if (std::abs(h1p - h2p) <= 180) {
            hBar = (h1p + h2p) / 2;
        } else {
            hBar = h1p + h2p < 360 ? (h1p + h2p + 360) / 2 : (h1p + h2p - 360) / 2;
        }
    }
    double t = 1 - 0.17 * std::cos(Radians(hBar - 30)) + 0.24 * std::cos(Radians(2 * hBar)) +
               0.32 * std::cos(Radians(3 * hBar + 6)) - 0.20 * std::cos(Radians(4 * hBar - 63));
    double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + p25));
    double sl = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    double sc = 1 + 0.045 * cBarP;
    double sh = 1 + 0.015 * cBarP * t;
    double rt = -std::sin(Radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dLp / sl, 2) + std::pow(dCp / sc, 2) + std::pow(dHp / sh, 2) +
                     rt * (dCp / sc) * (dHp / sh));
}

// [SECTION] Palette

std::vector<PaletteEntry> SlotColours(SceneObject& modelRoot) {
    std::vector<PaletteEntry> out;
    for (MeshRenderer* part : modelRoot.GetInChildren<MeshRenderer>()) {
        for (const Material& slot : part->materials) {
            out.push_back({slot.name, slot.color});
        }
    }
    return out;
}

std::vector<std::string> CheckPalette(const std::string& scene,
                                      const std::vector<PaletteEntry>& slots) {
    std::vector<std::string> problems;
    auto fail = [&](const std::string& what) { problems.push_back(scene + ": " + what); };
    std::vector<PaletteEntry> palette; // one entry per name, in order of first use
    for (const PaletteEntry& slot : slots) {
        auto same = std::find_if(palette.begin(), palette.end(),
                                 [&](const PaletteEntry& p) { return p.name == slot.name; });
        if (same == palette.end()) {
            palette.push_back(slot);
        } else if (!ColorExactlyEqual(same->color, slot.color)) {
            fail("material '" + slot.name + "' has two colours, " + Hex(same->color) + " and " +
                 Hex(slot.color) + " (one name, one colour)");
        }
    }
    if (palette.size() < kMinColours || palette.size() > kMaxColours) {
        fail(std::to_string(palette.size()) + " palette colours (" + std::to_string(kMinColours) +
             " to " + std::to_string(kMaxColours) + " wanted)");
    }
    const std::pair<const char*, Color> states[] = {{"the unpainted white", Color::White()},
                                                    {"the selection grey", Color::Grey()}};
    for (const PaletteEntry& p : palette) {
        for (const auto& [label, state] : states) {
            double d = DeltaE2000(LabOf(p.color), LabOf(state));
            if (ColorMatch(p.color, state)) {
                fail("colour '" + p.name + "' " + Hex(p.color) + " matches " + label);
            } else if (d < kMinDeltaEState) {
                fail("colour '" + p.name + "' " + Hex(p.color) + " is only " + Fixed1(d) +
                     " from " + label + " (CIEDE2000, at least " + Fixed1(kMinDeltaEState) +
                     " wanted)");
            }
        }
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        for (std::size_t j = i + 1; j < palette.size(); ++j) {
            const PaletteEntry &x = palette[i], &y = palette[j];
            std::string pair = "colours '" + x.name + "' " + Hex(x.color) + " and '" + y.name +
                               "' " + Hex(y.color);
            if (ColorMatch(x.color, y.color)) {
                fail(pair + " are the same colour under two names");
                continue;
            }
            for (Vision v :
                 {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
                double wanted = v == Vision::Normal ? kMinDeltaE : kMinDeltaECvd;
                double d = DeltaE2000(LabOf(x.color, v), LabOf(y.color, v));
                if (d < wanted) {
                    fail(pair + " are only " + Fixed1(d) + " apart under " + VisionName(v) +
                         " (CIEDE2000, at least " + Fixed1(wanted) + " wanted)");
                    break;
                }
            }
        }
    }
    return problems;
}

// [SECTION] Parts, framing and reach

namespace {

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

std::vector<std::string> CheckFraming(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    ViewFraming* framing = ViewFraming::OfMain(engine);
    if (!camera || !framing) {
        return {scene + ": no main camera with a ViewFraming"};
    }
    const Rect area = framing->FreeArea();
    const float edge = kEdgeShare * engine.screenSize.x;
    const Vec2 lo(std::max(area.x, edge), area.y);
    const Vec2 hi(std::min(area.max().x, engine.screenSize.x - edge), area.max().y);
    std::vector<std::string> problems;
    for (MeshRenderer* part : Parts(engine)) {
        if (!part->mesh) {
            continue;
        }
        const Transform& transform = part->object().transform;
        for (const Vec3& v : part->mesh->vertices) {
            Vec3 p = camera->WorldToScreenPoint(transform.TransformPoint(v));
            if (p.z <= camera->nearClipPlane || p.x < lo.x || p.y < lo.y || p.x > hi.x ||
                p.y > hi.y) {
                problems.push_back(scene + ": part '" + part->object().name +
                                   "' is cut off at the edge of the starting view");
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
        engine.screenSize = Vec2(shape.width, shape.height);
        controls->FitStart();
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
            for (const Vec3& v : part->mesh ? part->mesh->vertices : std::vector<Vec3>{}) {
                Vec3 p = camera->WorldToScreenPoint(part->object().transform.TransformPoint(v));
                seenLo = glm::min(seenLo, Vec2(p));
                seenHi = glm::max(seenHi, Vec2(p));
            }
        }
        const Rect area = framing->FreeArea();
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
    engine.screenSize = screenBefore;
    controls->FitStart();
    return problems;
}

std::vector<std::string> CheckReachable(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    SceneObject* plane = engine.FindByTag("Plane");
    if (!camera || !plane) {
        return {scene + ": no main camera or no object tagged \"Plane\" to turn about"};
    }
    Transform& view = camera->object().transform;
    const Vec3 startPosition = view.localPosition();
    const Quat startRotation = view.localRotation();
    const Vec3 pivot = plane->transform.position();

    std::vector<MeshRenderer*> open = Parts(engine);
    auto tryHere = [&] {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](MeshRenderer* part) {
                                      Vec2 p;
                                      return Autoplay::ScreenPointOnPart(engine, *part, p, false);
                                  }),
                   open.end());
    };
    tryHere();
    // Heights of the orbit band the camera can reach at its distance.
    const float heights[] = {5.5f, 8.0f, 12.0f, 16.0f};
    for (float height : heights) {
        for (int turn = 0; turn < 12 && !open.empty(); ++turn) {
            view.SetLocalPosition(startPosition);
            view.SetLocalRotation(startRotation);
            view.RotateAround(pivot, kUp, 30.0f * static_cast<float>(turn));
            Vec3 p = view.position() - pivot;
            float radius = glm::length(p);
            if (height >= radius) {
                continue;
            }
            float degrees = static_cast<float>(Degrees(
                std::asin(height / radius) - std::asin(std::clamp(p.y / radius, -1.0f, 1.0f))));
            Vec3 axis = glm::cross(p, kUp);
            view.RotateAround(pivot, axis, degrees);
            if (std::abs(view.position().y - pivot.y - height) > 0.1f) {
                view.RotateAround(pivot, axis, -2 * degrees);
            }
            tryHere();
        }
    }
    view.SetLocalPosition(startPosition);
    view.SetLocalRotation(startRotation);
    std::vector<std::string> problems;
    for (MeshRenderer* part : open) {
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
    std::vector<PaletteEntry> colours{{"the unpainted white", Color::White()}};
    std::set<std::string> names;
    for (const PaletteEntry& slot : slots) {
        if (names.insert(slot.name).second) {
            colours.push_back({"colour '" + slot.name + "' " + Hex(slot.color), slot.color});
        }
    }
    for (const PaletteEntry& behind : backdrop) {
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
    if (triangles <= budget) {
        return {};
    }
    return {scene + ": " + std::to_string(triangles) + " triangles with its ground, at most " +
            std::to_string(budget) + " for a " + (paid ? "paid" : "free") + " scene"};
}

double PictureDistance(const Sprite& a, const Sprite& b) {
    constexpr int kCells = 16;
    auto cells = [](const Sprite& s) {
        if (s.width() != s.height() || s.width() < kCells) {
            throw std::invalid_argument(s.path() + ": not a square picture of 16 pixels or more");
        }
        std::vector<Lab> out;
        const int side = s.width();
        for (int cy = 0; cy < kCells; ++cy) {
            for (int cx = 0; cx < kCells; ++cx) {
                double sum[3] = {0, 0, 0};
                int n = 0;
                for (int y = cy * side / kCells; y < (cy + 1) * side / kCells; ++y) {
                    for (int x = cx * side / kCells; x < (cx + 1) * side / kCells; ++x) {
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
            continue;
        }
        auto [at, added] = firstWith.emplace(name, scene);
        if (!added) {
            problems.push_back(scene + ": display name '" + name + "' is " + at->second + "'s too");
        }
    }
    return problems;
}

} // namespace ph::content
