/*
 * Keeps the labels on the model in step with the palette and the view. Each frame OnUpdate has
 * ReadInputs gather a snapshot into now_ and compares it with last_; a difference leads to a new
 * placement into shown_, which Publish turns into labels. The two snapshots swap roles after a
 * placement, so their buffers are reused. When there is no game manager or camera, the labels are
 * emptied once and nothing more happens until both are back.
 */
#include "colouring/PartNumbers.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/WorldLabels.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ph {

bool PartNumbers::ReadInputs(const GameManager& gm, Inputs& inputs) {
    Engine& e = engine();
    const Camera* camera = Camera::Main(e);
    if (!camera) {
        return false;
    }
    inputs.camera = camera->object().transform.LocalToWorld();
    inputs.fieldOfView = camera->fieldOfView;
    inputs.screen = e.screenSize;
    inputs.slots.clear();
    for (const ComponentRef<MeshRenderer>& ref : gm.allMeshRenderer) {
        if (const MeshRenderer* part = ref.get()) {
            for (const Material& m : part->materials) {
                // White is tested before grey, and anything else counts as painted. The codes run
                // on across parts without a divider: a part of two slots followed by one of a
                // single slot gives three entries.
                inputs.slots.push_back(ColorMatch(m.color, Color::White())  ? 1
                                       : ColorMatch(m.color, Color::Grey()) ? 2
                                                                            : 0);
            }
        }
    }
    if (buttonsGeneration_ != e.generation()) {
        buttonsGeneration_ = e.generation();
        buttons_.clear();
        e.FindAllByTag(ColouringNames::kColorButton, found_);
        for (SceneObject* b : found_) {
            std::vector<Image*> images = b->GetInChildren<Image>();
            Text* label = b->GetFirstInChildren<Text>();
            // The third image found under a button is taken as its swatch, so a button with fewer
            // images or no text is left out.
            if (label && images.size() > 2) {
                buttons_.push_back({b, label, images[2]});
            }
        }
    }
    // The palette as its buttons show it: a button's number stands for the
    // first palette colour exactly equal to its swatch; the selected button's
    // number is white.
    inputs.numbers.resize(gm.allMaterials.size());
    for (std::string& n : inputs.numbers) {
        // After a swap these strings hold an older frame's numbers; a colour whose button has gone
        // would otherwise keep its old one.
        n.clear();
    }
    inputs.selected = -1;
    for (const Button& b : buttons_) {
        const SceneObject* button = b.button.get();
        const Text* label = b.label.get();
        const Image* swatch = b.swatch.get();
        if (!button || button->pendingDestroy() || !label || !swatch) {
            continue;
        }
        for (std::size_t i = 0; i < gm.allColors.size() && i < inputs.numbers.size(); ++i) {
            if (ColorExactlyEqual(gm.allColors[i], swatch->color)) {
                inputs.numbers[i] = label->text;
                if (ColorMatch(label->color, Color::White())) {
                    inputs.selected = static_cast<int>(i);
                }
                break;
            }
        }
    }
    return true;
}

void PartNumbers::OnUpdate() {
    const GameManager* gm = object().Get<GameManager>();
    if (!gm || !ReadInputs(*gm, now_)) {
        if (placed_) {
            shown_.clear();
            placed_ = false;
            Publish();
        }
        return;
    }
    // Equal inputs are not enough: after the labels were emptied, last_ may still match, and
    // placed_ being false forces them to be placed again.
    if (placed_ && now_ == last_) {
        return;
    }
    palette_.materials.resize(gm->allMaterials.size());
    for (std::size_t i = 0; i < gm->allMaterials.size(); ++i) {
        if (const Material* m = gm->allMaterials[i].get()) {
            palette_.materials[i] = m->name;
        } else {
            palette_.materials[i].clear();
        }
    }
    palette_.numbers = now_.numbers;
    palette_.selected = now_.selected;
    parts_.clear();
    for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
        // A dead reference goes in as null, which keeps the indices of parts_ equal to those of
        // allMeshRenderer.
        parts_.push_back(ref.get());
    }
    // At most a number a slot: room for them all at once, so that more
    // numbers coming into view cost no allocation.
    shown_.reserve(now_.slots.size());
    // Camera::Main can be dereferenced here because ReadInputs has just returned true, which it
    // does only with a camera.
    placement_.Place(engine(), *Camera::Main(engine()), parts_, palette_, shown_);
    std::swap(last_, now_);
    placed_ = true;
    ++placements_;
    Publish();
}

void PartNumbers::Publish() {
    WorldLabels* labels = object().Get<WorldLabels>();
    if (!labels) {
        labels = object().Add<WorldLabels>();
    }
    labels->labels.clear();
    labels->labels.reserve(shown_.capacity());
    for (const PartNumber& n : shown_) {
        WorldLabel& l = labels->labels.emplace_back();
        l.position = n.position;
        // The colour index is looked up in palette_, so shown_ and palette_ must come from the
        // same placement.
        l.text = palette_.numbers[n.colour];
        l.fontPixels = n.fontPixels;
        l.color = n.emphasised ? kEmphasisColor : kColor;
        l.halo = n.emphasised ? kEmphasisHalo : kHalo;
    }
}

} // namespace ph
