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
    // Materials of a guide overlay's mask: the image is drawn everywhere but in
    // a hole, a rectangle (material parameters _HoleX, _HoleY: its centre;
    // _HoleWidth, _HoleHeight: its size; shares of the image's rectangle; or
    // _HoleWidthUnits, _HoleHeightUnits: its size in canvas units, which win,
    // so that a hole framing a control stays its size on every screen shape)
    // or a circle (_HoleX, _HoleY, and _HoleRadius, a share of the width).
    static constexpr const char* kRectMask = "GuideRect";
    static constexpr const char* kCircleMask = "GuideCircle";

    static std::vector<Vec2> Triangles(const Image& image);
    // The same into `out` (cleared first; its storage is reused).
    static void Triangles(const Image& image, std::vector<Vec2>& out);
    static std::vector<Vec2> Fill(Image::FillMethod method, int origin, bool clockwise,
                                  float amount);
    // The mask's triangles for an image of that size (canvas units), appended to `out`.
    static void AppendMaskAroundHole(const Image& image, Vec2 size, std::vector<Vec2>& out);
    // The same as Fill, appended to `out`.
    static void AppendFill(Image::FillMethod method, int origin, bool clockwise, float amount,
                           std::vector<Vec2>& out);
    // A picture with a border in nine slices over a rectangle of `size`
    // (canvas units): its border strips at one unit a pixel, what lies between
    // them stretched; where the rectangle is narrower than two strips, both
    // shrink alike. Appends six points a slice to `points` (unit square of the
    // rectangle) and their texture points to `uvs` (unit square of the picture,
    // y up). `border` is in the picture's pixels: x left, y bottom, z right, w top.
    static void AppendSliced(Vec2 size, Vec2 pictureSize, Vec4 border, std::vector<Vec2>& points,
                             std::vector<Vec2>& uvs);
    // The part of a rectangle of `size` that a picture of `pictureSize` fills
    // when its aspect is preserved, centred: lower-left and upper-right in the unit square.
    static void PreserveAspect(Vec2 size, Vec2 pictureSize, Vec2& lo, Vec2& hi);
};

} // namespace ph
