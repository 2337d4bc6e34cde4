#include "platform/core/ObjectRef.h"

#include "platform/core/SceneObject.h"

#include <stdexcept>
#include <string>

namespace ph {

// Keeps only an id and looks the object up on each use, so a removed object is found to be gone
// instead of leaving a dangling pointer. Id 0 stands for none.
ObjectRef::ObjectRef(SceneObject* object) : id_(object ? object->id() : 0) {}

SceneObject* ObjectRef::get() const {
    return id_ == 0 ? nullptr : SceneObject::FindById(id_);
}

SceneObject& ObjectRef::Checked() const {
    if (SceneObject* object = get()) {
        return *object;
    }
    throw std::runtime_error(id_ == 0 ? "an object reference that was never set was used"
                                      : "an object reference was used after its object (id " +
                                            std::to_string(id_) + ") was removed");
}

} // namespace ph
