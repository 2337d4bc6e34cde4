// Clones of UI controls: the settings follow (references remapped into the
// clone), the runtime state does not (code-added listeners, the pressed look).

#include "platform/core/CoreTestSupport.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTestSupport.h"

namespace ph::test {
namespace {

// Builds a configured control, clones its object under the same canvas and compares the two. A
// reference to something inside the cloned subtree must point at the matching copy, while one to
// an object outside keeps its target. Listeners added in code stay with the original, so each test
// triggers the clone and watches the original's counter.
TEST(UiControlCloneTest, AClonedButtonTakesItsBindingsButNotItsListenersOrPressedLook) {
    Harness h;
    Engine& e = h.engine;
    RegisterCoreTestTypes();
    SceneObject* canvas = MakeCanvas(e);
    int clicks = 0;
    Button* original = MakeButton(e, "Button", canvas, {0, 0}, {100, 100}, clicks);
    // As a child of the button, the target is copied with it, so the click binding below has a
    // counterpart in the clone.
    SceneObject* target = e.CreateObject("Target", &original->object());
    target->Add<Recorder>();
    original->onClick.push_back({target, "Recorder", "Click"});
    original->interactable = false;
    original->pressedVisual = true;

    Button* clone = e.Clone(original->object(), canvas)->Get<Button>();
    EXPECT_FALSE(clone->interactable);
    EXPECT_FALSE(clone->pressedVisual);
    ASSERT_EQ(clone->onClick.size(), 1u);
    SceneObject* clonedTarget = clone->object().children().at(0);
    EXPECT_EQ(clone->onClick[0].target.get(), clonedTarget);
    EXPECT_EQ(clone->onClick[0].action, "Click");

    clone->interactable = true;
    clone->Click();
    EXPECT_EQ(clonedTarget->Get<Recorder>()->clicks, 1);
    EXPECT_EQ(target->Get<Recorder>()->clicks, 0);
    EXPECT_EQ(clicks, 0) << "the original's listener ran for the clone";
}

TEST(UiControlCloneTest, AClonedSliderTakesItsRangeValueAndRectsButNotItsListeners) {
    Harness h;
    Engine& e = h.engine;
    SceneObject* canvas = MakeCanvas(e);
    UiRect* track = MakeRect(e, "Slider", canvas, {0, 0}, {200, 20});
    // The handle hangs on the canvas and not under the slider, so cloning the slider does not copy
    // it; the fill below is a child and is copied.
    UiRect* outside = MakeRect(e, "Handle", canvas, {0, 0}, {10, 20});
    UiRect* fill = MakeRect(e, "Fill", &track->object(), {0, 0}, {200, 20});
    auto* original = track->object().Add<Slider>();
    original->minValue = 2;
    original->maxValue = 8;
    original->wholeNumbers = true;
    original->interactable = false;
    original->fillRect = &fill->object();
    original->handleRect = &outside->object();
    original->SetRawValue(5);
    int heard = 0;
    original->AddListener([&heard](float) { ++heard; });

    auto* clone = e.Clone(track->object(), canvas)->Get<Slider>();
    EXPECT_EQ(clone->minValue, 2);
    EXPECT_EQ(clone->maxValue, 8);
    EXPECT_TRUE(clone->wholeNumbers);
    EXPECT_FALSE(clone->interactable);
    EXPECT_EQ(clone->value(), 5);
    EXPECT_EQ(clone->fillRect.get(), clone->object().children().at(0));
    EXPECT_EQ(clone->handleRect.get(), &outside->object());

    // 7 differs from the cloned 5 and lies within 2 to 8, so this is a real change of value.
    clone->SetValue(7);
    EXPECT_EQ(heard, 0) << "the original's listener ran for the clone";
    original->SetValue(7);
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace ph::test
