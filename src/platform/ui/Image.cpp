/*
 * Keeps the filled share of a picture between 0 and 1 and looks up material parameters with a
 * fallback.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace ph {

void Image::SetFillAmount(float amount) {
    fillAmount_ = amount >= 0 ? std::min(amount, 1.0f) : 0.0f; // NaN fails the test too
}

float Image::GetMaterialFloat(const std::string& name, float fallback) const {
    auto it = materialFloats.find(name);
    return it == materialFloats.end() ? fallback : it->second;
}

} // namespace ph
