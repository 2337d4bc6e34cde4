#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The full-screen mask image of a guide overlay: its material darkens the
// screen around a hole (materials "GuideRect" and "GuideCircle", drawn by the
// renderer from the image's material parameters). On load it checks its
// set-up; as the image's hit filter it lets every touch through while it has
// no target, so the mask never swallows a tap meant for what lies below.

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/ui/UiHitFilter.h"

#include <cstdint>
#include <string>

namespace ph {

class CircleGuide;
class Image;
class RectGuide;
class UiRect;

enum class GuideType : std::int32_t { Rect = 0, Circle = 1 };

class GuideController : public Behaviour, public UiHitFilter {
    PH_COMPONENT(GuideController)
public:
    static constexpr const char* kNoMask = "mask 初始化失败!";
    static constexpr const char* kNoMaterial = "材质未赋值!";

    void OnLoad() override;
    bool Accepts(Vec2 screenPoint, const Component* eventCamera) const override;

private:
    ComponentRef<CircleGuide> circleGuide;
    ComponentRef<RectGuide> rectGuide;

public:
    std::string rectMat;   // setting: the material drawing a rectangular hole
    std::string circleMat; // setting: the material drawing a circular hole

private:
    ComponentRef<Image> mask;
    ComponentRef<UiRect> target; // none: no element is framed
    [[maybe_unused]] GuideType guideType =
        GuideType::Rect; // the current shape; nothing reads it yet
};

} // namespace ph
