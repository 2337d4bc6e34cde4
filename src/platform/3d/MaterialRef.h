#pragma once
// A weak reference to one material slot of a mesh renderer: the part's
// renderer and the slot's index. It reads as none once the part is removed or
// has no such slot, so a behaviour can hold slots across frames without
// pointing into a list that may change.

#include "platform/3d/Material.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/ComponentRef.h"

#include <cstddef>
#include <stdexcept>

namespace ph {

class MaterialRef {
public:
    MaterialRef() = default;
    MaterialRef(MeshRenderer& part, std::size_t slot) : part_(&part), slot_(slot) {}

    // The slot, or null when it is gone.
    Material* get() const {
        MeshRenderer* part = part_.get();
        return part && slot_ < part->materials.size() ? &part->materials[slot_] : nullptr;
    }
    // The slot; throws std::runtime_error when it is gone.
    Material* operator->() const { return &Checked(); }
    Material& operator*() const { return Checked(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Material& Checked() const {
        if (Material* slot = get()) {
            return *slot;
        }
        throw std::runtime_error("material slot " + std::to_string(slot_) +
                                 " was used after its part was removed or lost the slot");
    }
    ComponentRef<MeshRenderer> part_;
    std::size_t slot_ = 0;
};

} // namespace ph
