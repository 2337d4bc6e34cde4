// The shapes of filled images in their unit square, and of pictures in nine slices.

#include "backend/gl/ImageGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ph {
namespace {

float Area(const std::vector<Vec2>& triangles) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vec2 a = triangles[i + 1] - triangles[i];
        Vec2 b = triangles[i + 2] - triangles[i];
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

// Whether a point of the square is covered (point in triangle).
bool Covers(const std::vector<Vec2>& triangles, Vec2 p) {
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vec2 a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        auto side = [](Vec2 u, Vec2 v, Vec2 w) {
            return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
        };
        float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0;
        bool pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) {
            return true;
        }
    }
    return false;
}

TEST(ImageGeometryTest, FillsCoverTheirShareFromTheirOrigin) {
    using M = Image::FillMethod;
    struct Case {
        const char* name;
        M method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 inside, outside;
    };
    const Case cases[] = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {"vertical from the bottom", M::Vertical, 0, true, 0.5f, {0.5f, 0.4f}, {0.5f, 0.6f}},
        {"vertical from the top", M::Vertical, 1, true, 0.25f, {0.5f, 0.9f}, {0.5f, 0.7f}},
        // From the bottom clockwise the first quarter sweeps the lower-left.
        {"radial bottom clockwise", M::Radial360, 0, true, 0.25f, {0.2f, 0.2f}, {0.8f, 0.2f}},
        {"radial bottom anticlockwise", M::Radial360, 0, false, 0.25f, {0.8f, 0.2f}, {0.2f, 0.2f}},
        {"radial top clockwise", M::Radial360, 2, true, 0.25f, {0.8f, 0.8f}, {0.2f, 0.8f}},
        {"radial right clockwise", M::Radial360, 1, true, 0.5f, {0.3f, 0.1f}, {0.3f, 0.9f}},
    };
    for (const Case& c : cases) {
        auto triangles = ImageGeometry::Fill(c.method, c.origin, c.clockwise, c.amount);
        EXPECT_NEAR(Area(triangles), c.amount, 1e-4f) << c.name;
        EXPECT_TRUE(Covers(triangles, c.inside)) << c.name;
        EXPECT_FALSE(Covers(triangles, c.outside)) << c.name;
    }
}

TEST(ImageGeometryTest, RadialFillSweepsItsShareOfTheFullTurn) {
    // At eighths the swept part of the square is exactly that share of it.
    for (float amount : {0.0f, 0.125f, 0.375f, 0.5f, 0.875f, 1.0f}) {
        EXPECT_NEAR(Area(ImageGeometry::Fill(Image::FillMethod::Radial360, 3, true, amount)),
                    amount, 1e-4f)
            << amount;
    }
    // In between, the fill's edge stands at that share of 360 degrees: from the
    // left (origin 3), clockwise, a tenth ends 36 degrees towards the top.
    auto triangles = ImageGeometry::Fill(Image::FillMethod::Radial360, 3, true, 0.1f);
    ASSERT_FALSE(triangles.empty());
    Vec2 edge = triangles.back() - Vec2(0.5f);
    EXPECT_NEAR(glm::degrees(std::atan2(edge.y, -edge.x)), 36.0f, 1e-3f);
    EXPECT_TRUE(ImageGeometry::Fill(Image::FillMethod::Horizontal, 0, true, 0.0f).empty());
}

TEST(ImageGeometryTest, PreservedAspectCentresThePicture) {
    Vec2 lo, hi;
    ImageGeometry::PreserveAspect(Vec2(200, 100), Vec2(50, 50), lo, hi);
    EXPECT_EQ(lo, Vec2(0.25f, 0));
    EXPECT_EQ(hi, Vec2(0.75f, 1));
    ImageGeometry::PreserveAspect(Vec2(100, 100), Vec2(100, 50), lo, hi);
    EXPECT_EQ(lo, Vec2(0, 0.25f));
    EXPECT_EQ(hi, Vec2(1, 0.75f));
}

// A 96-pixel picture with 32-pixel strips over a rectangle of 300 × 100
// units: the corners keep 32 units and a third of the picture each, the
// middle stretches; over one 40 units wide the two side strips shrink to 20
// and the middle column goes.
TEST(ImageGeometryTest, NineSlicesKeepTheirCornersAndShrinkWhereTheyDoNotFit) {
    std::vector<Vec2> points, uvs;
    ImageGeometry::AppendSliced({300, 100}, {96, 96}, {32, 32, 32, 32}, points, uvs);
    ASSERT_EQ(points.size(), 9u * 6);
    ASSERT_EQ(uvs.size(), points.size());
    EXPECT_NEAR(Area(points), 1.0f, 1e-5f);
    EXPECT_NEAR(Area(uvs), 1.0f, 1e-5f);
    // The lower-left slice: its first quad's far corner.
    EXPECT_NEAR(points[2].x, 32.0f / 300, 1e-6f);
    EXPECT_NEAR(points[2].y, 32.0f / 100, 1e-6f);
    EXPECT_NEAR(uvs[2].x, 1.0f / 3, 1e-6f);
    EXPECT_NEAR(uvs[2].y, 1.0f / 3, 1e-6f);
    // The upper-right slice holds the picture's upper-right third.
    EXPECT_TRUE(Covers({points.end() - 6, points.end()}, {1 - 16.0f / 300, 1 - 16.0f / 100}));
    EXPECT_TRUE(Covers({uvs.end() - 6, uvs.end()}, {1 - 1.0f / 6, 1 - 1.0f / 6}));

    points.clear();
    uvs.clear();
    ImageGeometry::AppendSliced({40, 100}, {96, 96}, {32, 32, 32, 32}, points, uvs);
    ASSERT_EQ(points.size(), 6u * 6);
    EXPECT_NEAR(Area(points), 1.0f, 1e-5f);
    EXPECT_NEAR(points[2].x, 0.5f, 1e-6f);
    EXPECT_NEAR(uvs[2].x, 1.0f / 3, 1e-6f); // all of the strip's picture, in less room
}

// A mask's rectangular hole sized in canvas units keeps that size on a
// 9:16 and a 9:21 screen (as shares of the screen it would grow on the taller).
TEST(ImageGeometryTest, AMaskHoleInCanvasUnitsKeepsItsSizeOnEveryShape) {
    Image mask;
    mask.material = ImageGeometry::kRectMask;
    mask.materialFloats = {{"_HoleX", 0.5f},         {"_HoleY", 0.42f},
                           {"_HoleWidth", 0.7f},     {"_HoleHeight", 0.09f},
                           {"_HoleWidthUnits", 700}, {"_HoleHeightUnits", 120}};
    for (float height : {1920.0f, 2520.0f}) {
        SCOPED_TRACE(height);
        std::vector<Vec2> out;
        ImageGeometry::AppendMaskAroundHole(mask, {1080, height}, out);
        EXPECT_NEAR((1 - Area(out)) * 1080 * height, 700 * 120, 1.0f);
        EXPECT_FALSE(Covers(out, {0.5f + 340 / 1080.0f, 0.42f + 55 / height}));
        EXPECT_TRUE(Covers(out, {0.5f + 360 / 1080.0f, 0.42f}));
        EXPECT_TRUE(Covers(out, {0.5f, 0.42f + 65 / height}));
    }
}

} // namespace
} // namespace ph
