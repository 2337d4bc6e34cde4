/*
 * Recounts the unpainted parts each frame and brings the palette's texts, rings and fade in line
 * with them. The first update that finds a GameManager runs FindSwatches, which ties buttons to
 * palette indices by colour and part slots to palette indices by material name. Later frames reuse
 * these tables, so the order of allColors and allMeshRenderer and the slots' names must not change
 * afterwards. OnUpdate counts first, then goes through the swatches with ShowRing, and ends with
 * ShowFade.
 */
#include "colouring/PaletteCues.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ph {

namespace {

// Searches depth first below root, without testing root itself; the first match wins, and null
// means there is none.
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
    // The weights apply to linear light, so the display curve is undone first. A grey of 0.5 gives
    // about 0.21; one of 0.33 gives about 0.089, just under kDarkLuminance.
    auto linear = [](float u) {
        return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

void PaletteCues::FindSwatches(GameManager& gm) {
    // Set before the search, so a palette without usable buttons is not searched again every
    // frame.
    found_ = true;
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < gm.allMaterials.size(); ++i) {
        // When two materials share a name, emplace keeps the first one's index.
        byName.emplace(gm.allMaterials[i]->name, i);
    }
    slotPalette_.clear();
    for (const ComponentRef<MeshRenderer>& ref : gm.allMeshRenderer) {
        // A missing part still gets an empty entry, which keeps slotPalette_ in step with
        // allMeshRenderer.
        std::vector<std::size_t>& slots = slotPalette_.emplace_back();
        if (const MeshRenderer* part = ref.get()) {
            for (const Material& slot : part->materials) {
                auto it = byName.find(slot.name);
                // A slot whose name is not in the palette gets the index one past the last colour.
                // That is the extra element of left_ and seenInPart_, which no swatch shows.
                slots.push_back(it == byName.end() ? gm.allColors.size() : it->second);
            }
        }
    }
    left_.assign(gm.allColors.size() + 1, 0);
    seenInPart_.assign(gm.allColors.size() + 1, 0);
    swatches_.clear();
    for (SceneObject* button : engine().FindAllByTag(ColouringNames::kColorButton)) {
        std::vector<Image*> images = button->GetInChildren<Image>();
        // The third image found in a button carries the colour that identifies it.
        if (images.size() < 3) {
            continue;
        }
        std::size_t i = 0;
        // The match is exact, and of equal palette colours the first is taken. A button whose
        // colour is not in the palette gets no swatch.
        while (i < gm.allColors.size() && !ColorExactlyEqual(gm.allColors[i], images[2]->color)) {
            ++i;
        }
        if (i == gm.allColors.size()) {
            continue;
        }
        Swatch swatch;
        swatch.button = button;
        swatch.palette = i;
        if (SceneObject* count = ChildNamed(*button, kLeftCount)) {
            swatch.count = count->GetFirstInChildren<Text>();
        }
        if (SceneObject* ring = ChildNamed(*button, kRing)) {
            swatch.ring = ring;
            if (SceneObject* hole = ChildNamed(*ring, kRingHole)) {
                swatch.hole = hole->Get<Image>();
            }
        }
        swatches_.push_back(swatch);
    }
}

void PaletteCues::OnUpdate() {
    // The manager may appear after this component, so the lookup is repeated until it succeeds.
    if (!gm_) {
        gm_ = engine().FindComponent<GameManager>();
    }
    GameManager* gm = gm_.get();
    if (!gm) {
        return;
    }
    if (!found_) {
        FindSwatches(*gm);
    }
    // Parts with an unpainted slot, per palette colour, in one walk of the slots.
    std::fill(left_.begin(), left_.end(), 0);
    std::fill(seenInPart_.begin(), seenInPart_.end(), 0);
    for (std::size_t p = 0; p < gm->allMeshRenderer.size() && p < slotPalette_.size(); ++p) {
        const MeshRenderer* part = gm->allMeshRenderer[p].get();
        if (!part) {
            continue;
        }
        for (std::size_t s = 0; s < part->materials.size() && s < slotPalette_[p].size(); ++s) {
            const Color& c = part->materials[s].color;
            std::size_t i = slotPalette_[p][s];
            // A part counts once per colour, however many slots it has of it. For part 4 with
            // three white slots of one colour, the first stores 5 and the other two are skipped.
            // The plus one keeps part 0 apart from the cleared value 0.
            if ((ColorMatch(c, Color::White()) || ColorMatch(c, Color::Grey())) &&
                seenInPart_[i] != p + 1) {
                seenInPart_[i] = p + 1;
                ++left_[i];
            }
        }
    }
    for (Swatch& swatch : swatches_) {
        // A removed button ends its swatch here, before the plain pointers count and hole are
        // read.
        if (!swatch.button) {
            continue;
        }
        if (swatch.count) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", left_[swatch.palette]);
            if (swatch.count->text != text) {
                swatch.count->text = text;
            }
        }
        ShowRing(swatch, gm->allColors[swatch.palette]);
    }
    ShowFade();
}

void PaletteCues::ShowRing(Swatch& swatch, const Color& colour) {
    SceneObject* ring = swatch.ring.get();
    if (!ring) {
        return;
    }
    bool dark = Luminance(colour) < kDarkLuminance;
    // The state is compared first, so a ring is switched only when it has to change.
    if (ring->activated() != dark) {
        dark ? ring->Activate() : ring->Deactivate();
    }
    if (swatch.hole && !ColorExactlyEqual(swatch.hole->color, colour)) {
        swatch.hole->color = colour;
    }
}

void PaletteCues::ShowFade() {
    SceneObject* fade = ChildNamed(object(), kScrollFade);
    const UiRect* view = object().Get<UiRect>();
    if (!fade || !view) {
        return;
    }
    // Shown while a palette button lies beyond the view's end the palette
    // scrolls towards: its right end, or its lower end when it only scrolls
    // up and down (the side palette of a landscape screen).
    const ScrollView* scroll = object().Get<ScrollView>();
    // A view that scrolls both ways, or a missing ScrollView, is treated as scrolling to the
    // right.
    const bool down = scroll && scroll->vertical && !scroll->horizontal;
    Vec3 corners[4];
    view->GetWorldCorners(corners);
    // The view's edges are copied out because corners is filled again for each button below.
    const float viewRight = corners[2].x;
    const float viewBottom = corners[0].y;
    bool beyond = false;
    for (const Swatch& swatch : swatches_) {
        SceneObject* button = swatch.button.get();
        if (const UiRect* rect = button ? button->Get<UiRect>() : nullptr;
            rect && !button->pendingDestroy()) {
            rect->GetWorldCorners(corners);
            // One unit of slack ignores rounding: with the view ending at 500, a button ending at
            // 500.8 is inside and one at 502 is beyond.
            beyond =
                beyond || (down ? corners[0].y < viewBottom - 1 : corners[2].x > viewRight + 1);
        }
    }
    if (fade->activated() != beyond) {
        beyond ? fade->Activate() : fade->Deactivate();
    }
}

} // namespace ph
