#include "colouring/NumberPlacement.h"

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph {

namespace {

// One colour still to paint on a part: its slots share a material name.
struct Colour {
    std::string material;
    std::string text;
};

// The part's colours still to paint, and for each slot the colour it belongs
// to (-1: painted, or without a number).
std::vector<Colour> ColoursToPaint(const MeshRenderer& part,
                                   const NumberPlacement::Palette& palette,
                                   std::vector<int>& colourOfSlot) {
    std::vector<Colour> colours;
    colourOfSlot.assign(part.materials.size(), -1);
    for (std::size_t slot = 0; slot < part.materials.size(); ++slot) {
        const Material& m = part.materials[slot];
        if (!ColorMatch(m.color, Color::White()) && !ColorMatch(m.color, Color::Grey())) {
            continue;
        }
        auto number = palette.numbers.find(m.name);
        if (number == palette.numbers.end()) {
            continue;
        }
        auto same = std::find_if(colours.begin(), colours.end(),
                                 [&](const Colour& c) { return c.material == m.name; });
        colourOfSlot[slot] = static_cast<int>(same - colours.begin());
        if (same == colours.end()) {
            colours.push_back({m.name, number->second});
        }
    }
    return colours;
}

// The part's box on the screen, cut to the screen; false when none of it is
// in front of the camera or on the screen.
bool ScreenBox(const Camera& camera, const MeshRenderer& part, Vec2 screen, Vec2& lo, Vec2& hi) {
    const Bounds b = part.bounds();
    lo = Vec2(std::numeric_limits<float>::max());
    hi = Vec2(std::numeric_limits<float>::lowest());
    bool anyInFront = false;
    bool anyBehind = false;
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p = b.min() + b.size * Vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        Vec3 s = camera.WorldToScreenPoint(p);
        if (s.z <= camera.nearClipPlane) {
            anyBehind = true;
            continue;
        }
        anyInFront = true;
        lo = glm::min(lo, Vec2(s));
        hi = glm::max(hi, Vec2(s));
    }
    if (!anyInFront) {
        return false;
    }
    if (anyBehind) {
        // Reaching behind the camera: its image may span the whole screen.
        lo = Vec2(0.0f);
        hi = screen;
    }
    lo = glm::max(lo, Vec2(0.0f));
    hi = glm::min(hi, screen);
    return hi.x > lo.x && hi.y > lo.y;
}

// Chebyshev distance of each cell of colour `colour` to the nearest cell that
// is not (the grid's outside counts as not): 1 for a cell at the edge.
void DistanceToEdge(const std::vector<int>& cells, int nx, int ny, int colour,
                    std::vector<int>& distance) {
    distance.assign(cells.size(), 0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= nx || y >= ny ? 0 : distance[y * nx + x];
    };
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            if (cells[y * nx + x] == colour) {
                distance[y * nx + x] =
                    1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)});
            }
        }
    }
    for (int y = ny - 1; y >= 0; --y) {
        for (int x = nx - 1; x >= 0; --x) {
            int& d = distance[y * nx + x];
            if (d > 0) {
                d = std::min(d, 1 + std::min({at(x + 1, y), at(x + 1, y + 1), at(x, y + 1),
                                              at(x - 1, y + 1)}));
            }
        }
    }
}

} // namespace

float NumberPlacement::FontFitting(float side, const std::string& text) {
    const float perFont = std::max(
        kDigitHeight, kDigitAdvance * static_cast<float>(std::max<std::size_t>(1, text.size())));
    return side * kFill / perFont;
}

std::vector<PartNumber> NumberPlacement::Place(Engine& engine, const Camera& camera,
                                               const std::vector<const MeshRenderer*>& parts,
                                               const Palette& palette) {
    std::vector<PartNumber> placed;
    const Vec2 screen = engine.screenSize;
    const float shorter = std::min(screen.x, screen.y);
    if (shorter <= 0.0f) {
        return placed;
    }
    const float smallest = kSmallestFont * shorter;
    const float largest = kLargestFont * shorter;
    std::vector<int> colourOfSlot;
    std::vector<int> cells;
    std::vector<Vec3> points;
    std::vector<int> distance;
    for (const MeshRenderer* part : parts) {
        if (!part || !part->enabled || !part->object().activeWithParents()) {
            continue;
        }
        std::vector<Colour> colours = ColoursToPaint(*part, palette, colourOfSlot);
        Vec2 lo, hi;
        if (colours.empty() || !ScreenBox(camera, *part, screen, lo, hi)) {
            continue;
        }
        // Too small on the screen for the smallest number: no rays spent.
        const Vec2 box = hi - lo;
        if (std::min(box.x, box.y) < smallest * kDigitHeight) {
            continue;
        }
        const float cell =
            std::max(smallest * kDigitHeight / 3.0f, std::max(box.x, box.y) / kMostCells);
        const int nx = std::max(1, static_cast<int>(std::ceil(box.x / cell)));
        const int ny = std::max(1, static_cast<int>(std::ceil(box.y / cell)));
        const Vec2 first = lo + (box - Vec2(nx * cell, ny * cell)) * 0.5f + Vec2(cell * 0.5f);
        cells.assign(static_cast<std::size_t>(nx * ny), -1);
        points.assign(cells.size(), Vec3(0.0f));
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                RayHit hit;
                const Vec2 p = first + Vec2(x, y) * cell;
                if (!CastRay(engine, camera.ScreenPointToRay(p), hit) ||
                    &hit.collider->object() != &part->object() || hit.submeshIndex < 0 ||
                    hit.submeshIndex >= static_cast<int>(colourOfSlot.size())) {
                    continue;
                }
                cells[y * nx + x] = colourOfSlot[hit.submeshIndex];
                points[y * nx + x] = hit.point;
            }
        }
        for (std::size_t c = 0; c < colours.size(); ++c) {
            DistanceToEdge(cells, nx, ny, static_cast<int>(c), distance);
            Vec2 centre(0.0f);
            int count = 0;
            for (int i = 0; i < nx * ny; ++i) {
                if (distance[i] > 0) {
                    centre += Vec2(i % nx, i / nx);
                    ++count;
                }
            }
            if (count == 0) {
                continue; // out of sight
            }
            centre /= static_cast<float>(count);
            int best = -1;
            float bestNearness = 0;
            for (int i = 0; i < nx * ny; ++i) {
                if (distance[i] == 0 || (best >= 0 && distance[i] < distance[best])) {
                    continue;
                }
                const float nearness = glm::length(Vec2(i % nx, i / nx) - centre);
                if (best < 0 || distance[i] > distance[best] || nearness < bestNearness) {
                    best = i;
                    bestNearness = nearness;
                }
            }
            const float side = static_cast<float>(2 * distance[best] - 1) * cell;
            const float fits = FontFitting(side, colours[c].text);
            if (fits < smallest) {
                continue; // too small to read
            }
            PartNumber n;
            n.part = part;
            n.material = colours[c].material;
            n.text = colours[c].text;
            n.emphasised = !palette.selected.empty() && palette.selected == n.material;
            n.position = points[best];
            n.screen = first + Vec2(best % nx, best / nx) * cell;
            n.fontPixels = std::min(fits, largest) * (n.emphasised ? kEmphasis : 1.0f);
            placed.push_back(std::move(n));
        }
    }
    return placed;
}

} // namespace ph
