/*
 * Computes which part of the unit square an image covers, as a plain triangle list. Triangles
 * gives the whole square for an ordinary image and passes a filled one to Fill, which cuts a strip
 * from one side or a fan around the centre. PreserveAspect is separate: it finds the centred part
 * of a rectangle that a picture covers without distortion. Nothing here keeps state or touches the
 * GPU.
 */
#include "backend/ImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

void Quad(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) {
    out.insert(out.end(), {lo, Vec2(lo.x, hi.y), hi, lo, hi, Vec2(hi.x, lo.y)});
}

// Where the ray from the square's centre at `degrees` (0 = up, clockwise)
// meets the square's edge.
Vec2 EdgePoint(float degrees) {
    float radians = glm::radians(degrees);
    Vec2 d(std::sin(radians), std::cos(radians));
    // Scaling by the larger component puts the point on the square's edge: 90 degrees gives (1,
    // 0.5), and 45 degrees the corner (1, 1).
    float reach = std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * (0.5f / reach);
}

} // namespace

std::vector<Vec2> ImageGeometry::Fill(Image::FillMethod method, int origin, bool clockwise,
                                      float amount) {
    std::vector<Vec2> out;
    amount = std::clamp(amount, 0.0f, 1.0f);
    // An empty fill yields no triangles at all.
    if (amount <= 0.0f) {
        return out;
    }
    switch (method) {
    case Image::FillMethod::Horizontal:
        // Origin 1 fills from the right: an amount of 0.25 covers x from 0.75 to 1. Any other
        // origin fills from the left.
        if (origin == 1) {
            Quad(out, Vec2(1.0f - amount, 0), Vec2(1, 1));
        } else {
            Quad(out, Vec2(0, 0), Vec2(amount, 1));
        }
        break;
    case Image::FillMethod::Vertical:
        if (origin == 1) {
            Quad(out, Vec2(0, 1.0f - amount), Vec2(1, 1));
        } else {
            Quad(out, Vec2(0, 0), Vec2(1, amount));
        }
        break;
    case Image::FillMethod::Radial360: {
        // Origins: 0 bottom, 1 right, 2 top, 3 left; angles clockwise from the top.
        static constexpr float kStart[4] = {180, 90, 0, 270};
        // An origin outside 0 to 3 takes the nearest valid one, which keeps the table lookup in
        // bounds.
        float start = kStart[std::clamp(origin, 0, 3)];
        float sweep = 360.0f * amount * (clockwise ? 1.0f : -1.0f);
        // Steps of at most 15 degrees, plus the square's corners on the way, so
        // the edge stays straight.
        std::vector<float> angles{0.0f};
        for (float a = 15.0f; a < std::abs(sweep); a += 15.0f) {
            angles.push_back(a);
        }
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
            // The corner's distance from the start in the direction of the sweep, brought into 0
            // to 360. Counter-clockwise from the top, the corner at 45 degrees is 315 along.
            float along = clockwise ? corner - start : start - corner;
            along = std::fmod(along + 720.0f, 360.0f);
            if (along > 0.0f && along < std::abs(sweep)) {
                angles.push_back(along);
            }
        }
        angles.push_back(std::abs(sweep));
        // Steps and corners were added separately, and the fan needs its angles in order. A
        // clockwise quarter from the top has 45 twice, once as a step and once as a corner.
        std::sort(angles.begin(), angles.end());
        const Vec2 centre(0.5f);
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            float a0 = start + (clockwise ? angles[i] : -angles[i]);
            float a1 = start + (clockwise ? angles[i + 1] : -angles[i + 1]);
            // Such a repeated angle would make a slice of no width.
            if (angles[i + 1] - angles[i] <= 0.0f) {
                continue;
            }
            out.insert(out.end(), {centre, EdgePoint(a0), EdgePoint(a1)});
        }
        break;
    }
    }
    return out;
}

std::vector<Vec2> ImageGeometry::Triangles(const Image& image) {
    if (image.type == Image::Type::Filled) {
        return Fill(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount());
    }
    std::vector<Vec2> out;
    Quad(out, Vec2(0), Vec2(1));
    return out;
}

void ImageGeometry::PreserveAspect(Vec2 size, Vec2 pictureSize, Vec2& lo, Vec2& hi) {
    lo = Vec2(0);
    hi = Vec2(1);
    // Without a positive size there is no aspect to compare, so the whole square stands.
    if (size.x <= 0 || size.y <= 0 || pictureSize.x <= 0 || pictureSize.y <= 0) {
        return;
    }
    float rectAspect = size.x / size.y;
    float pictureAspect = pictureSize.x / pictureSize.y;
    // The wider picture keeps the full width and loses height; otherwise the width shrinks. A
    // square picture in a 200 x 100 rectangle gets w = 0.5, so x runs from 0.25 to 0.75.
    if (pictureAspect > rectAspect) {
        float h = rectAspect / pictureAspect;
        lo.y = (1.0f - h) * 0.5f;
        hi.y = lo.y + h;
    } else {
        float w = pictureAspect / rectAspect;
        lo.x = (1.0f - w) * 0.5f;
        hi.x = lo.x + w;
    }
}

} // namespace ph
