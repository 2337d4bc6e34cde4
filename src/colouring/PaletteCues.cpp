#include "colouring/PaletteCues.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ph {

namespace {

SceneObject* ChildNamed(SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
        if (child->name == name) {
            return child;
        }
        if (SceneObject* found = ChildNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

float PaletteCues::Luminance(const Color& c) {
    auto linear = [](float u) {
        return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

void PaletteCues::OnUpdate() {
    Engine& e = engine();
    GameManager* gm = e.FindComponent<GameManager>();
    if (!gm) {
        return;
    }
    // Parts with an unpainted slot, per material name, in one walk of the slots.
    std::unordered_map<std::string_view, int> left;
    std::unordered_set<std::string_view> inPart;
    for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
        const MeshRenderer* part = ref.get();
        if (!part) {
            continue;
        }
        inPart.clear();
        for (const Material& slot : part->materials) {
            bool open =
                ColorMatch(slot.color, Color::White()) || ColorMatch(slot.color, Color::Grey());
            if (open && inPart.insert(slot.name).second) {
                ++left[slot.name];
            }
        }
    }
    for (SceneObject* button : e.FindAllByTag(ColouringNames::kColorButton)) {
        std::vector<Image*> images = button->GetInChildren<Image>();
        if (images.size() < 3) {
            continue;
        }
        const Color swatch = images[2]->color;
        std::size_t i = 0;
        while (i < gm->allColors.size() && !ColorExactlyEqual(gm->allColors[i], swatch)) {
            ++i;
        }
        if (i == gm->allColors.size()) {
            continue;
        }
        if (SceneObject* count = ChildNamed(*button, kLeftCount)) {
            if (Text* label = count->GetFirstInChildren<Text>()) {
                auto it = left.find(gm->allMaterials[i]->name);
                std::string text = std::to_string(it == left.end() ? 0 : it->second);
                if (label->text != text) {
                    label->text = text;
                }
            }
        }
        ShowRing(*button, swatch);
    }
    ShowFade();
}

void PaletteCues::ShowRing(SceneObject& button, const Color& swatch) {
    SceneObject* ring = ChildNamed(button, kRing);
    if (!ring) {
        return;
    }
    bool dark = Luminance(swatch) < kDarkLuminance;
    if (ring->activated() != dark) {
        dark ? ring->Activate() : ring->Deactivate();
    }
    if (SceneObject* hole = ChildNamed(*ring, kRingHole)) {
        if (Image* image = hole->Get<Image>(); image && !ColorExactlyEqual(image->color, swatch)) {
            image->color = swatch;
        }
    }
}

void PaletteCues::ShowFade() {
    SceneObject* fade = ChildNamed(object(), kScrollFade);
    const UiRect* view = object().Get<UiRect>();
    if (!fade || !view) {
        return;
    }
    // Shown while a palette button's right edge lies beyond the view's.
    Vec3 corners[4];
    view->GetWorldCorners(corners);
    const float viewRight = corners[2].x;
    bool beyond = false;
    for (SceneObject* button : engine().FindAllByTag(ColouringNames::kColorButton)) {
        if (const UiRect* rect = button->Get<UiRect>(); rect && !button->pendingDestroy()) {
            rect->GetWorldCorners(corners);
            beyond = beyond || corners[2].x > viewRight + 1;
        }
    }
    if (fade->activated() != beyond) {
        beyond ? fade->Activate() : fade->Deactivate();
    }
}

} // namespace ph
