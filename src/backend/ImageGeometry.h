#pragma once
// The shape of an image in its unit square ((0, 0) lower-left, (1, 1)
// upper-right): the whole square, or the part a fill shows. Triangles, three
// points each; the renderer maps them onto the image's corners and uses the
// same points (v flipped) as texture coordinates. Headless.

#include "platform/base/Math.h"
#include "platform/ui/Image.h"

#include <vector>

namespace ph {

class ImageGeometry {
public:
    static std::vector<Vec2> Triangles(const Image& image);
    static std::vector<Vec2> Fill(Image::FillMethod method, int origin, bool clockwise,
                                  float amount);
    // The part of a rectangle of `size` that a picture of `pictureSize` fills
    // when its aspect is preserved, centred: lower-left and upper-right in the unit square.
    static void PreserveAspect(Vec2 size, Vec2 pictureSize, Vec2& lo, Vec2& hi);
};

} // namespace ph
