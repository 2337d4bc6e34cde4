/*
 * Chooses what the camera should look at and leaves the movement to ViewFraming. FindPart takes
 * the nearest candidate from PartsLeft, works out a direction that faces it and frames an enlarged
 * box round it. FrameParts frames several parts without turning the view, and FitView returns to
 * the stored start pose.
 */
#include "colouring/FindView.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "colouring/HintMarker.h"
#include "colouring/TapHelp.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/ViewFit.h"
#include "platform/ViewFraming.h"
#include "platform/core/Engine.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph {

namespace {

void AddBox(std::vector<Vec3>& points, const Vec3& centre, const Vec3& half) {
    // The three bits of c choose the signs of the corner: c = 5 gives +x, -y, +z.
    for (int c = 0; c < 8; ++c) {
        points.push_back(centre + Vec3(c & 1 ? half.x : -half.x, c & 2 ? half.y : -half.y,
                                       c & 4 ? half.z : -half.z));
    }
}

Bounds HerdBounds(Engine& engine) {
    Bounds all;
    bool any = false;
    if (GameManager* gm = engine.FindComponent<GameManager>()) {
        for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
            if (MeshRenderer* part = ref.get()) {
                if (!any) {
                    // The first box is copied, not merged, so that the extent of the default
                    // Bounds cannot enter the union.
                    all = part->bounds();
                    any = true;
                } else {
                    all.Encapsulate(part->bounds());
                }
            }
        }
    }
    return all;
}

} // namespace

std::vector<MeshRenderer*> FindView::PartsLeft(Engine& engine) {
    std::vector<MeshRenderer*> grey, white;
    GameManager* gm = engine.FindComponent<GameManager>();
    if (!gm) {
        return {};
    }
    for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
        MeshRenderer* part = ref.get();
        // References to parts that are gone and parts hidden by themselves or a parent are passed
        // over.
        if (!part || !part->object().activeWithParents()) {
            continue;
        }
        if (TapHelp::IsGrey(*part)) {
            grey.push_back(part);
        } else if (std::any_of(
                       part->materials.begin(), part->materials.end(),
                       [](const Material& m) { return ColorMatch(m.color, Color::White()); })) {
            white.push_back(part);
        }
    }
    // White parts count only when no part is grey, so a selected colour with slots left takes
    // precedence.
    return grey.empty() ? white : grey;
}

void FindView::FindPart() {
    Engine& e = engine();
    ViewFraming* framing = ViewFraming::OfMain(e);
    std::vector<MeshRenderer*> left = PartsLeft(e);
    if (!framing || left.empty()) {
        return;
    }
    Transform& view = framing->object().transform;
    const Vec3 eye = view.position();
    MeshRenderer* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (MeshRenderer* part : left) {
        float d = glm::distance(eye, part->bounds().center);
        if (d < best) {
            best = d;
            nearest = part;
        }
    }
    const Bounds herd = HerdBounds(e);
    const Bounds part = nearest->bounds();
    // Turned about the vertical so that the part faces the camera from the
    // side of the herd it is on, at the view's present pitch.
    Vec3 forward = view.forward();
    Vec3 out = part.center - herd.center;
    out.y = 0;
    Quat rotation = view.rotation();
    // A part almost straight above or below the herd's centre has no side to be seen from, and
    // normalizing so short a vector would give a meaningless direction. The present rotation is
    // kept then.
    if (glm::length(out) > 1e-3f * std::max(glm::length(herd.size), 1.0f)) {
        out = glm::normalize(out);
        float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
        // The look direction is opposite to out, tilted by the pitch. For out = (1, 0, 0) and
        // forward.y = -0.5 the pitch is -30 degrees and look is about (-0.87, -0.5, 0).
        Vec3 look(-out.x * std::cos(pitch), std::sin(pitch), -out.z * std::cos(pitch));
        rotation = glm::quatLookAtLH(glm::normalize(look), kUp);
    }
    // Keeps a tiny part from filling the view. For a herd size of length 20 the least half extent
    // is 0.1 * 0.5 * 20 = 1, which kContext then widens to 1.8.
    Vec3 half = glm::max(part.extents(), Vec3(kMinPartShare * 0.5f * glm::length(herd.size)));
    std::vector<Vec3> points;
    AddBox(points, part.center, half * kContext);
    framing->MoveTo(framing->Framing(points, rotation, framing->FreeArea()), kMoveSeconds);
}

void FindView::FitView() {
    ViewFraming* framing = ViewFraming::OfMain(engine());
    // There may be no start pose yet, in which case the view stays where it is.
    if (framing && framing->start()) {
        framing->MoveTo(*framing->start(), kMoveSeconds);
    }
}

void FindView::FrameParts(Engine& engine, const std::vector<MeshRenderer*>& parts, float seconds) {
    ViewFraming* framing = ViewFraming::OfMain(engine);
    if (!framing || parts.empty()) {
        return;
    }
    std::vector<Vec3> points;
    for (MeshRenderer* part : parts) {
        Bounds b = part->bounds();
        AddBox(points, b.center, b.extents());
        // The marker's place may lie outside the part's box, so it is added as a point of its own.
        points.push_back(HintMarker::PositionOver(*part));
    }
    const Transform& view = framing->object().transform;
    framing->MoveTo(framing->Framing(points, view.rotation(), framing->FreeArea()), seconds);
}

} // namespace ph
