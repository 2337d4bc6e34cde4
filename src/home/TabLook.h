#pragma once
// The look of a page or tab button of the home screen: selected while the
// panel it shows is on screen (the x of its upper-right offset is 0, as
// UIButton slides it), its picture then in the selected colour and its label
// light; otherwise in the plain colour with a dark label. Looked at each
// frame; the colours are written only when the state changes.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"

#include <string>

namespace ph {

class Image;
class Text;

class TabLook : public Behaviour {
    PH_COMPONENT(TabLook)
public:
    void OnStart() override;
    void OnUpdate() override;
    ScreenNeeds Needs(const std::string& screenName) const override;

    std::string panelTag;                            // setting: the tag of the panel it shows
    Color selectedColor{0.18f, 0.45f, 0.78f, 1.0f};  // = #2e73c7
    Color plainColor{0.86f, 0.91f, 0.97f, 1.0f};     // = #dbe8f7
    Color selectedTextColor = Color::White();        // = white
    Color plainTextColor{0.18f, 0.36f, 0.58f, 1.0f}; // = #2e5c94

    // Whether it shows as selected now (false before its first frame).
    bool selected() const { return state_ == 1; }

private:
    ObjectRef panel_;
    ComponentRef<Image> picture_;
    ComponentRef<Text> label_;
    int state_ = -1; // -1 not drawn yet, 0 plain, 1 selected
};

} // namespace ph
