/*
 * Builds triangle lists in the unit square for the ways an image can be shown: whole, partly
 * filled, as a mask with a hole, or in nine slices. Triangles picks between the first three, and
 * the Append methods add to the caller's list without clearing it, so that shapes can be gathered
 * in one buffer. PreserveAspect and AppendSliced stand apart and work from sizes alone. No state
 * is kept between calls.
 */
#include "backend/gl/ImageGeometry.h"

#include "platform/ui/UiGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ph {

namespace {

// Two triangles along the diagonal from lo to hi, both clockwise with y up. Equal coordinates in
// lo and hi give triangles without area, which the mask relies on.
void Quad(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) {
    out.insert(out.end(), {lo, Vec2(lo.x, hi.y), hi, lo, hi, Vec2(hi.x, lo.y)});
}

// Where the ray from the square's centre at `degrees` (0 = up, clockwise)
// meets the square's edge.
Vec2 EdgePoint(float degrees) {
    float radians = glm::radians(degrees);
    Vec2 d(std::sin(radians), std::cos(radians));
    // Scaling by the larger component puts that one exactly 0.5 from the centre: 90 degrees gives
    // (1, 0.5), and 30 degrees gives about (0.79, 1). For a unit vector it is at least 0.7, so the
    // division cannot fail.
    float reach = std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * (0.5f / reach);
}

} // namespace

// [SECTION] Fills

std::vector<Vec2> ImageGeometry::Fill(Image::FillMethod method, int origin, bool clockwise,
                                      float amount) {
    std::vector<Vec2> out;
    AppendFill(method, origin, clockwise, amount, out);
    return out;
}

void ImageGeometry::AppendFill(Image::FillMethod method, int origin, bool clockwise, float amount,
                               std::vector<Vec2>& out) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    // An empty fill adds no points at all.
    if (amount <= 0.0f) {
        return;
    }
    switch (method) {
    case Image::FillMethod::Horizontal:
        // Origin 1 fills from the right, any other value from the left: an amount of 0.25 covers x
        // from 0.75 to 1, or from 0 to 0.25.
        if (origin == 1) {
            Quad(out, Vec2(1.0f - amount, 0), Vec2(1, 1));
        } else {
            Quad(out, Vec2(0, 0), Vec2(amount, 1));
        }
        break;
    case Image::FillMethod::Vertical:
        // Origin 1 fills from the top, any other value from the bottom.
        if (origin == 1) {
            Quad(out, Vec2(0, 1.0f - amount), Vec2(1, 1));
        } else {
            Quad(out, Vec2(0, 0), Vec2(1, amount));
        }
        break;
    case Image::FillMethod::Radial360: {
        // Origins: 0 bottom, 1 right, 2 top, 3 left; angles clockwise from the top.
        static constexpr float kStart[4] = {180, 90, 0, 270};
        float start = kStart[std::clamp(origin, 0, 3)];
        float sweep = 360.0f * amount * (clockwise ? 1.0f : -1.0f);
        // Steps of at most 15 degrees, plus the square's corners on the way, so
        // the edge stays straight.
        // At most 24 steps below 360 degrees, 4 corners, the start and the end.
        std::array<float, 32> angles{};
        std::size_t count = 0;
        // The angles are distances from the start, positive in either direction; the sign comes
        // back when the wedges are built.
        angles[count++] = 0.0f;
        for (float a = 15.0f; a < std::abs(sweep) && count < 25; a += 15.0f) {
            angles[count++] = a;
        }
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
            // How far the corner lies from the start in the direction of the sweep. Clockwise from
            // 270, the corner at 45 gives -225 + 720 = 495, which fmod brings to 135. The 720
            // keeps the argument positive, as fmod would keep a minus sign.
            float along = clockwise ? corner - start : start - corner;
            along = std::fmod(along + 720.0f, 360.0f);
            if (along > 0.0f && along < std::abs(sweep)) {
                angles[count++] = along;
            }
        }
        angles[count++] = std::abs(sweep);
        // The corners were appended after the steps, so the list has to be put in order before
        // neighbours can form wedges.
        std::sort(angles.begin(), angles.begin() + static_cast<std::ptrdiff_t>(count));
        const Vec2 centre(0.5f);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            float a0 = start + (clockwise ? angles[i] : -angles[i]);
            float a1 = start + (clockwise ? angles[i + 1] : -angles[i + 1]);
            // The starts are multiples of 90, so a corner falls on a 15-degree step and is listed
            // twice; the empty wedge between the two is dropped. A quarter sweep has 8 angles and
            // yields 6 triangles.
            if (angles[i + 1] - angles[i] <= 0.0f) {
                continue;
            }
            // A counterclockwise sweep also winds its triangles the other way round.
            out.insert(out.end(), {centre, EdgePoint(a0), EdgePoint(a1)});
        }
        break;
    }
    }
}

// [SECTION] Guide masks

void ImageGeometry::AppendMaskAroundHole(const Image& image, Vec2 size, std::vector<Vec2>& out) {
    const float aspect = size.y > 0 ? size.x / size.y : 1.0f;
    Vec2 c(image.GetMaterialFloat("_HoleX", 0.5f), image.GetMaterialFloat("_HoleY", 0.5f));
    if (image.material == kRectMask) {
        Vec2 half(image.GetMaterialFloat("_HoleWidth", 0) * 0.5f,
                  image.GetMaterialFloat("_HoleHeight", 0) * 0.5f);
        const Vec2 units(image.GetMaterialFloat("_HoleWidthUnits", 0),
                         image.GetMaterialFloat("_HoleHeightUnits", 0));
        for (int axis = 0; axis < 2; ++axis) {
            // Decided for each axis by itself, so one can be in canvas units and the other a
            // share: 100 units on a width of 400 make a half width of 0.125.
            if (units[axis] > 0 && size[axis] > 0) {
                half[axis] = units[axis] / size[axis] * 0.5f;
            }
        }
        // A hole reaching past the image is cut at its edge; one wholly outside shrinks to nothing
        // there, and the four bands then cover the full square.
        Vec2 lo = glm::clamp(c - half, Vec2(0), Vec2(1));
        Vec2 hi = glm::clamp(c + half, Vec2(0), Vec2(1));
        // The bands below and above take the full width and the side ones only the hole's height,
        // so no two overlap.
        Quad(out, Vec2(0, 0), Vec2(1, lo.y));       // below
        Quad(out, Vec2(0, hi.y), Vec2(1, 1));       // above
        Quad(out, Vec2(0, lo.y), Vec2(lo.x, hi.y)); // left
        Quad(out, Vec2(hi.x, lo.y), Vec2(1, hi.y)); // right
        return;
    }
    // A circle of _HoleRadius (a share of the width) looks round at this aspect:
    // a ring of quads from the circle out to the square's edge along each ray.
    float r = image.GetMaterialFloat("_HoleRadius", 0);
    // On a 200 by 100 image a radius of 0.1 is 20 units across, so it has to be 0.2 of the height
    // to be 20 units there as well.
    Vec2 radius(r, r * (aspect > 0 ? aspect : 1.0f));
    constexpr int kSegments = 96;
    auto edge = [&c](Vec2 d) {
        float t = 1e9f;
        for (int axis = 0; axis < 2; ++axis) {
            // Each side the ray heads for gives a distance, and the smallest is the one met first,
            // provided c lies inside the square. A component near zero is left out, as its side is
            // practically never reached and the division would blow up.
            if (d[axis] > 1e-6f) {
                t = std::min(t, (1.0f - c[axis]) / d[axis]);
            } else if (d[axis] < -1e-6f) {
                t = std::min(t, -c[axis] / d[axis]);
            }
        }
        return c + d * t;
    };
    auto side = [](Vec2 p) {
        // Sides are numbered counterclockwise from the bottom, as the rays turn, so corners[k] is
        // the corner where side k ends.
        return p.y <= 1e-5f ? 0 : p.x >= 1 - 1e-5f ? 1 : p.y >= 1 - 1e-5f ? 2 : 3;
    };
    const Vec2 corners[4] = {Vec2(1, 0), Vec2(1, 1), Vec2(0, 1), Vec2(0, 0)};
    for (int k = 0; k < kSegments; ++k) {
        float a0 = 6.2831853f * static_cast<float>(k) / kSegments;
        float a1 = 6.2831853f * static_cast<float>(k + 1) / kSegments;
        Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        Vec2 p0 = c + d0 * radius, p1 = c + d1 * radius;
        Vec2 q0 = edge(d0), q1 = edge(d1);
        out.insert(out.end(), {p0, q0, q1, p0, q1, p1});
        if (side(q0) != side(q1)) { // the ray pair spans a corner of the square
            // The straight line from q0 to q1 would cut the corner off; this triangle fills the
            // gap.
            out.insert(out.end(), {q0, corners[side(q0)], q1});
        }
    }
}

// [SECTION] An image's triangles and its preserved aspect

std::vector<Vec2> ImageGeometry::Triangles(const Image& image) {
    std::vector<Vec2> out;
    Triangles(image, out);
    return out;
}

void ImageGeometry::Triangles(const Image& image, std::vector<Vec2>& out) {
    out.clear();
    // The mask materials come first: they override the image's type and any fill it has.
    if (image.material == kRectMask || image.material == kCircleMask) {
        Rect r = ui::LocalRect(image.object());
        AppendMaskAroundHole(image, r.size(), out);
    } else if (image.type == Image::Type::Filled) {
        AppendFill(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
                   out);
    } else {
        Quad(out, Vec2(0), Vec2(1));
    }
}

void ImageGeometry::PreserveAspect(Vec2 size, Vec2 pictureSize, Vec2& lo, Vec2& hi) {
    lo = Vec2(0);
    hi = Vec2(1);
    // Without a usable aspect on both sides the whole square is kept.
    if (size.x <= 0 || size.y <= 0 || pictureSize.x <= 0 || pictureSize.y <= 0) {
        return;
    }
    float rectAspect = size.x / size.y;
    float pictureAspect = pictureSize.x / pictureSize.y;
    if (pictureAspect > rectAspect) {
        // The picture is relatively wider, so it takes the full width: 400 by 100 in 200 by 100
        // gives h = 2 / 4 = 0.5, from y 0.25 to 0.75.
        float h = rectAspect / pictureAspect;
        lo.y = (1.0f - h) * 0.5f;
        hi.y = lo.y + h;
    } else {
        float w = pictureAspect / rectAspect;
        lo.x = (1.0f - w) * 0.5f;
        hi.x = lo.x + w;
    }
}

// [SECTION] Nine slices

void ImageGeometry::AppendSliced(Vec2 size, Vec2 pictureSize, Vec4 border,
                                 std::vector<Vec2>& points, std::vector<Vec2>& uvs) {
    if (size.x <= 0.0f || size.y <= 0.0f || pictureSize.x <= 0.0f || pictureSize.y <= 0.0f) {
        return;
    }
    // The strips in canvas units, shrunk alike where the two do not fit.
    Vec2 lowStrip(border.x, border.y);
    Vec2 highStrip(border.z, border.w);
    for (int axis = 0; axis < 2; ++axis) {
        const float both = lowStrip[axis] + highStrip[axis];
        // Strips of 30 and 10 on a side of 20 become 15 and 5, keeping their proportion. Only this
        // axis shrinks.
        if (both > size[axis]) {
            lowStrip[axis] *= size[axis] / both;
            highStrip[axis] *= size[axis] / both;
        }
    }
    const float xs[4] = {0, lowStrip.x / size.x, 1 - highStrip.x / size.x, 1};
    const float ys[4] = {0, lowStrip.y / size.y, 1 - highStrip.y / size.y, 1};
    // The texture is cut at the full border even where the strips were shrunk, so a narrow
    // rectangle squeezes the border instead of cropping it.
    const float us[4] = {0, border.x / pictureSize.x, 1 - border.z / pictureSize.x, 1};
    const float vs[4] = {0, border.y / pictureSize.y, 1 - border.w / pictureSize.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Skipping both lists together keeps points and uvs matched index by index. Without a
            // border just the middle slice is left, showing the whole picture.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) {
                continue; // a strip of no width
            }
            Quad(points, Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]));
            Quad(uvs, Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]));
        }
    }
}

} // namespace ph
