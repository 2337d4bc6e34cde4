#pragma once
// Framing of the 3D view on the camera's object: which part of the screen the
// view is free to use (what the user interface leaves uncovered), the pose
// that shows a set of world points inside it, a move to such a pose (at once
// or eased over a short time) and the start pose to come back to.
//
// The covering user interface is marked in the screen data: every active
// object tagged "ViewCover" whose rectangle lies on the screen takes the band
// of the screen it sits in (a bar across the top or bottom, or a column at a
// side) away from the free area.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/UiGeometry.h"

#include <optional>
#include <vector>

namespace ph {

class Camera;
class Engine;

class ViewFraming : public Behaviour {
    PH_COMPONENT(ViewFraming)
public:
    struct Pose {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float fieldOfView = 60;
    };

    static constexpr const char* kCoverTag = "ViewCover";
    static constexpr float kMinFieldOfView = 15.0f; // degrees: the narrowest a framing takes

    float margin = 0.06f; // = 0.06: share of the free area kept clear on each side
    // The camera's height band: a framing never puts the camera outside it
    // (it stands further back instead). Set by the camera's controller.
    float minHeight = -1e30f;
    float maxHeight = 1e30f;

    // The framing on the main camera's object, or null.
    static ViewFraming* OfMain(Engine& engine);

    // The free part of the screen, in screen pixels; the whole screen when
    // nothing covers it, or when the covers leave too little.
    Rect FreeArea() const;
    // The pose of this camera, looking along `rotation`, that shows every
    // point inside `area` (screen pixels) with the margin, within the height
    // band where the view allows it. The field of view is the camera's, or
    // narrower (down to kMinFieldOfView) where the band holds the camera back.
    Pose Framing(const std::vector<Vec3>& points, const Quat& rotation, const Rect& area) const;
    // The camera's pose now.
    Pose Current() const;
    // Moves the camera to `pose`: at once for 0 seconds, else eased over the
    // game time given. A finger moving on the 3D view stops a move where it is.
    void MoveTo(const Pose& pose, float seconds);
    bool moving() const { return move_.has_value(); }

    // The start pose (the herd fitted at the screen's start), once set.
    void SetStart(const Pose& pose) { start_ = pose; }
    const std::optional<Pose>& start() const { return start_; }

    void OnUpdate() override;
    // While a move is under way every frame is needed.
    bool Animating() const override { return moving(); }

private:
    Camera* camera() const;

    struct Move {
        Pose from, to;
        float seconds = 0, elapsed = 0;
    };
    std::optional<Move> move_;
    std::optional<Pose> start_;
};

} // namespace ph
