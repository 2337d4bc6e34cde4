#include "app/Autoplay.h"

#include "colouring/ButtonX.h"
#include "colouring/GameManager.h"
#include "colouring/PartReach.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPointerEvents.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiVisual.h"

#include <algorithm>

namespace ph {

namespace {
constexpr int kDragFrames = 4;
constexpr float kDragPixels = 90.0f; // per frame: 7.5 degrees of yaw at 60 frames a second
constexpr int kMaxTurns = 48;        // a full turn at three heights, then give up
constexpr long kMaxIdleFrames = 60;  // frames without anything to do before giving up
constexpr int kGreyWaitFrames = 30;  // after a palette tap, frames for its slots to turn grey
constexpr int kMaxScrolls = 24;      // palette scrolls towards one button before giving up
constexpr int kScrollHoldFrames = 3;
constexpr int kMaxFruitlessTaps = 8; // taps on grey parts that paint nothing before giving up
} // namespace

// [SECTION] Progress: the controller and the slots painted

GameManager* Autoplay::Controller() const {
    return engine_.FindComponent<GameManager>();
}

int Autoplay::ColouredSlots() const {
    GameManager* gm = Controller();
    int coloured = 0;
    if (!gm) {
        return 0;
    }
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        if (!part) {
            continue;
        }
        for (const Material& slot : part->materials) {
            coloured +=
                !ColorMatch(slot.color, Color::White()) && !ColorMatch(slot.color, Color::Grey());
        }
    }
    return coloured;
}

int Autoplay::slotsPainted() const {
    return startColoured_ < 0 ? 0 : ColouredSlots() - startColoured_;
}

std::string Autoplay::Summary() const {
    std::string progress = "?";
    if (SceneObject* text = engine_.FindByTag("ProgressText")) {
        if (Text* label = text->Get<Text>()) {
            progress = label->text;
        }
    }
    return "autoplay: painted " + std::to_string(slotsPainted()) + " slots, progress " + progress;
}

// [SECTION] Screen points: where a touch reaches a part

bool Autoplay::IsFreeForPainting(Engine& engine, const Vec2& p) {
    return PartReach::IsFreeForPainting(engine, p);
}

bool Autoplay::ScreenPointOnPart(Engine& engine, MeshRenderer& part, Vec2& screenPoint,
                                 bool greyOnly) {
    return PartReach::ScreenPointOnPart(engine, part, screenPoint, greyOnly);
}

// [SECTION] Gestures: taps, palette scrolls and turns of the view

bool Autoplay::TapGreyPart(Gesture& gesture) {
    GameManager* gm = Controller();
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        if (!part) {
            continue;
        }
        Vec2 p;
        if (ScreenPointOnPart(engine_, *part, p)) {
            gesture.kind = Gesture::Kind::Tap;
            gesture.at = p;
            tappedPart_ = part;
            return true;
        }
    }
    return false;
}

bool Autoplay::TapButton(SceneObject& button, Gesture& gesture) {
    auto* rect = button.Get<UiRect>();
    if (rect) {
        Vec3 corners[4];
        rect->GetWorldCorners(corners);
        Vec2 centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
        auto hits = UiPointerEvents::Of(engine_).HitAll(engine_, centre);
        bool onTop = !hits.empty() && hits.front()->object().IsDescendantOf(button);
        bool onScreen = centre.x >= 0 && centre.y >= 0 && centre.x <= engine_.screenSize.x &&
                        centre.y <= engine_.screenSize.y;
        if (onTop && onScreen) {
            gesture.kind = Gesture::Kind::Tap;
            gesture.at = centre;
            scrolls_ = 0;
            return true;
        }
        if (scrolls_ < kMaxScrolls && StartScroll(button, centre, gesture)) {
            ++scrolls_;
            return true;
        }
    }
    // Out of reach of any scroll: click it as the hint code does, untouched by the recording.
    Log::Warning("autoplay: palette button '" + button.name +
                 "' cannot be reached by a touch; it is clicked directly");
    if (button.Get<Button>()) {
        gesture.kind = Gesture::Kind::Click;
        gesture.button = &button;
        return true;
    }
    return false;
}

bool Autoplay::StartScroll(SceneObject& button, Vec2 buttonCentre, Gesture& gesture) {
    ScrollView* scroll = nullptr;
    for (SceneObject* at = button.parent(); at && !scroll; at = at->parent()) {
        scroll = at->Get<ScrollView>();
    }
    UiRect* viewport = scroll ? scroll->viewportObject()->Get<UiRect>() : nullptr;
    if (!viewport) {
        return false;
    }
    Vec3 corners[4];
    viewport->GetWorldCorners(corners);
    Vec2 lo(std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y));
    Vec2 hi(std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y));
    Vec2 centre = (lo + hi) * 0.5f;
    float reach = (hi.x - lo.x) * 0.4f;
    Vec2 delta(std::clamp(centre.x - buttonCentre.x, -reach, reach),
               scroll->vertical ? std::clamp(centre.y - buttonCentre.y, -reach, reach) : 0.0f);
    if (glm::length(delta) < 1.0f) {
        return false;
    }
    // Drag across the view, then hold still a moment so that it does not fling on.
    gesture.kind = Gesture::Kind::Drag;
    gesture.at = centre - delta * 0.5f;
    gesture.step = delta / static_cast<float>(kDragFrames);
    gesture.frames = kDragFrames;
    gesture.holdFrames = kScrollHoldFrames;
    return true;
}

bool Autoplay::StartTurn(Gesture& gesture) {
    if (turnsWithoutPaint_ >= kMaxTurns) {
        return false;
    }
    // Start the drag where a press paints nothing: off the model and off the UI.
    Camera* camera = Camera::Main(engine_);
    Vec2 size = engine_.screenSize;
    for (float fy : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f}) {
        for (float fx : {0.08f, 0.92f, 0.5f, 0.25f, 0.75f}) {
            Vec2 p(size.x * fx, size.y * fy);
            RayHit hit;
            if (!IsFreeForPainting(engine_, p) ||
                (camera && CastRay(engine_, camera->ScreenPointToRay(p), hit))) {
                continue;
            }
            ++turnsWithoutPaint_;
            // A full turn of yaw at each height; between them, a pitch step.
            bool pitch = turnsWithoutPaint_ % 16 == 0;
            gesture.kind = Gesture::Kind::Drag;
            gesture.at = p;
            gesture.step = pitch ? Vec2(0, turnsWithoutPaint_ < 32 ? kDragPixels : -kDragPixels)
                                 : Vec2(kDragPixels, 0);
            gesture.frames = kDragFrames;
            gesture.holdFrames = 0;
            return true;
        }
    }
    return false;
}

// [SECTION] The frame: a gesture played out on the finger

void Autoplay::BeforeFrame() {
    switch (phase_) {
    case Phase::Done:
    case Phase::Failed:
        return;
    case Phase::Starting:
        // The first frame starts the screen; from the next one on, play.
        if (engine_.time.frameCount >= 1) {
            startColoured_ = ColouredSlots();
            phase_ = Phase::Idle;
        }
        return;
    case Phase::Releasing:
        engine_.input.ReleaseFinger(kFinger);
        phase_ = Phase::Idle;
        return;
    case Phase::Dragging:
        if (dragFrames_ > 0) {
            --dragFrames_;
            dragAt_ += dragStep_;
            engine_.input.MoveFinger(kFinger, dragAt_);
        } else if (holdFrames_ > 0) {
            --holdFrames_;
        } else {
            engine_.input.ReleaseFinger(kFinger);
            phase_ = Phase::Idle;
        }
        return;
    case Phase::Idle:
        break;
    }

    Gesture gesture = NextGesture();
    switch (gesture.kind) {
    case Gesture::Kind::Wait:
        return;
    case Gesture::Kind::Tap:
        engine_.input.PressFinger(kFinger, gesture.at);
        phase_ = Phase::Releasing;
        return;
    case Gesture::Kind::Drag:
        dragAt_ = gesture.at;
        dragStep_ = gesture.step;
        dragFrames_ = gesture.frames;
        holdFrames_ = gesture.holdFrames;
        engine_.input.PressFinger(kFinger, dragAt_);
        phase_ = Phase::Dragging;
        return;
    case Gesture::Kind::Click:
        gesture.button->Get<Button>()->Click();
        return;
    case Gesture::Kind::Done:
        phase_ = Phase::Done;
        return;
    case Gesture::Kind::Failed:
        phase_ = Phase::Failed;
        return;
    }
}

// [SECTION] Choosing the next gesture

Autoplay::Gesture Autoplay::Fail(const std::string& why) {
    failure_ = why;
    Gesture gesture;
    gesture.kind = Gesture::Kind::Failed;
    return gesture;
}

// [SECTION] Why a scene cannot be finished

std::string Autoplay::SwatchThatGreysNothing(GameManager& gm, SceneObject* button) {
    std::vector<SceneObject*> all = engine_.FindAllByTag("ColorButton");
    std::string number = "?";
    if (Text* label = button->GetFirstInChildren<Text>()) {
        number = label->text;
    }
    std::string why = "palette colour " + number + " greys nothing but stays in the palette";
    auto images = button->GetInChildren<Image>();
    if (images.size() > 2) {
        for (std::size_t i = 0; i < gm.allColors.size() && i < gm.allMaterials.size(); ++i) {
            if (ColorExactlyEqual(gm.allColors[i], images[2]->color)) {
                why += ": its colour " + ToString(images[2]->color) + " is also material '" +
                       gm.allMaterials[i]->name + "''s, whose slots it greys instead";
                for (std::size_t j = i + 1; j < gm.allColors.size(); ++j) {
                    if (ColorExactlyEqual(gm.allColors[j], gm.allColors[i])) {
                        why += "; material '" + gm.allMaterials[j]->name +
                               "' can never be painted (two materials of one colour)";
                        break;
                    }
                }
                break;
            }
        }
    }
    return why;
}

std::string Autoplay::GreyParts(GameManager& gm) {
    std::string names;
    int n = 0;
    for (const ComponentRef<MeshRenderer>& partRef : gm.allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        if (!part) {
            continue;
        }
        for (const Material& slot : part->materials) {
            if (ColorMatch(slot.color, Color::Grey())) {
                if (n++ < 5) {
                    names += (names.empty() ? "'" : ", '") + part->object().name + "' (" +
                             slot.name + ")";
                }
                break;
            }
        }
    }
    return n > 5 ? names + " and " + std::to_string(n - 5) + " more" : names;
}

Autoplay::Gesture Autoplay::NextGesture() {
    Gesture gesture;
    GameManager* gm = Controller();
    if (!gm) {
        return Fail("this screen has no colouring controller");
    }
    if (!gm->lastSaveError.empty()) {
        // Playing on would show progress that is not stored.
        return Fail("progress cannot be stored: " + gm->lastSaveError);
    }
    if (gm->celeParticlesOrNot) {
        gesture.kind = Gesture::Kind::Done;
        return gesture;
    }
    std::vector<SceneObject*> alive;
    for (SceneObject* b : engine_.FindAllByTag("ColorButton")) {
        if (!b->pendingDestroy()) {
            alive.push_back(b);
        }
    }
    if (alive.empty()) {
        if (++idleFrames_ > kMaxIdleFrames) {
            return Fail("no palette button is left but the scene does not celebrate");
        }
        return gesture; // the celebration follows once the last button is gone
    }
    idleFrames_ = 0;
    bool anyGrey = false;
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        if (!part) {
            continue;
        }
        for (const Material& slot : part->materials) {
            anyGrey = anyGrey || ColorMatch(slot.color, Color::Grey());
        }
    }
    if (!anyGrey) {
        // Pick the next colour: the first button still there. A colour whose
        // tap greys nothing and that stays can never be finished.
        if (alive.front() == tappedButton_) {
            if (++framesSinceTap_ > kGreyWaitFrames) {
                return Fail(SwatchThatGreysNothing(*gm, alive.front()));
            }
            if (framesSinceTap_ % 10 != 0) {
                return gesture; // its slots turn grey as the tap lands
            }
        }
        turnsWithoutPaint_ = 0;
        if (!TapButton(*alive.front(), gesture)) {
            return Fail("palette button '" + alive.front()->name + "' cannot be tapped");
        }
        // Counted from the tap itself (a scroll towards the button is not one).
        bool tapped = gesture.kind == Gesture::Kind::Tap || gesture.kind == Gesture::Kind::Click;
        if (!tapped) {
            tappedButton_ = nullptr;
        } else if (tappedButton_ != alive.front()) {
            tappedButton_ = alive.front();
            framesSinceTap_ = 0;
        }
        return gesture;
    }
    tappedButton_ = nullptr;
    // A part whose collider is off is painted: a grey slot on it is a colour
    // that reads as the selection grey, and will look unpainted for ever.
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        MeshRenderer* part = partRef.get();
        auto* collider = part ? part->object().Get<Collider>() : nullptr;
        if (!collider || collider->enabled) {
            continue;
        }
        for (const Material& slot : part->materials) {
            if (ColorMatch(slot.color, Color::Grey())) {
                return Fail("part '" + part->object().name + "' is painted in colour '" +
                            slot.name +
                            "', which reads as the selection grey: it looks "
                            "unpainted for ever");
            }
        }
    }
    // Taps that leave as many slots grey as before paint nothing: a painted
    // colour that reads as the selection grey stays "grey" for ever.
    int grey = 0;
    for (const ComponentRef<MeshRenderer>& partRef : gm->allMeshRenderer) {
        if (MeshRenderer* part = partRef.get()) {
            for (const Material& slot : part->materials) {
                grey += ColorMatch(slot.color, Color::Grey());
            }
        }
    }
    fruitlessTaps_ = grey != greyBeforeTap_ ? 0 : fruitlessTaps_;
    greyBeforeTap_ = grey;
    if (TapGreyPart(gesture)) {
        if (++fruitlessTaps_ > kMaxFruitlessTaps) {
            return Fail("tapping grey part '" + tappedPart_->object().name +
                        "' paints nothing: its colour reads as the selection grey");
        }
        turnsWithoutPaint_ = 0;
        return gesture;
    }
    if (!StartTurn(gesture)) {
        return Fail("a grey part cannot be reached from any view: " + GreyParts(*gm));
    }
    return gesture;
}

} // namespace ph
