/*
 * Samples the visible surface of parts with a grid of rays and turns the cells into number
 * positions and font sizes. For each part in turn, ColoursToPaint fills colours_ and
 * colourOfSlot_, ScreenBox bounds the grid, the ray hits fill cells_ and points_, and
 * DistanceToEdge then measures one colour at a time into distance_. These members are working
 * buffers overwritten part by part, so two calls of Place must not run on one instance at once. A
 * hit's slot can be looked up only after ColoursToPaint has run for the same part.
 */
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

// The part's box on the screen, cut to the screen; false when none of it is
// in front of the camera or on the screen.
bool ScreenBox(const Camera& camera, const MeshRenderer& part, Vec2 screen, Vec2& lo, Vec2& hi) {
    const Bounds b = part.bounds();
    // The box starts inside out, so the first corner in front of the camera sets both ends.
    lo = Vec2(std::numeric_limits<float>::max());
    hi = Vec2(std::numeric_limits<float>::lowest());
    bool anyInFront = false;
    bool anyBehind = false;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose min or max on each axis: corner 5 (binary 101) is max x,
        // min y, max z.
        Vec3 p = b.min() + b.size * Vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        Vec3 s = camera.WorldToScreenPoint(p);
        // A corner at or behind the near plane has no usable image, so it is left out of the box
        // and only remembered.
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
    // A box wholly off the screen turns inside out here and fails the last test: x from -50 to -10
    // becomes 0 to -10.
    lo = glm::max(lo, Vec2(0.0f));
    hi = glm::min(hi, screen);
    return hi.x > lo.x && hi.y > lo.y;
}

// Chebyshev distance of each cell of colour `colour` to the nearest cell that
// is not (the grid's outside counts as not): 1 for a cell at the edge.
void DistanceToEdge(const std::vector<int>& cells, int nx, int ny, int colour,
                    std::vector<int>& distance) {
    // Zero stands for a cell of another colour. Two sweeps then give the exact distance without a
    // search from each cell.
    distance.assign(cells.size(), 0);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= nx || y >= ny ? 0 : distance[y * nx + x];
    };
    // The first sweep sees only the four neighbours already visited. In a 3 by 3 block it leaves
    // the middle of the last row at 2, which the second sweep lowers to 1.
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            if (cells[y * nx + x] == colour) {
                distance[y * nx + x] =
                    1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)});
            }
        }
    }
    // Running backwards takes in the other four neighbours; a distance can only shrink here, and
    // zeros stay zero.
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

void NumberPlacement::ColoursToPaint(const MeshRenderer& part, const Palette& palette) {
    colours_.clear();
    colourOfSlot_.assign(part.materials.size(), -1);
    for (std::size_t slot = 0; slot < part.materials.size(); ++slot) {
        const Material& m = part.materials[slot];
        // A slot counts as still to paint while its colour matches white or grey; its material
        // name tells which palette colour it wants.
        if (!ColorMatch(m.color, Color::White()) && !ColorMatch(m.color, Color::Grey())) {
            continue;
        }
        const auto named = std::find(palette.materials.begin(), palette.materials.end(), m.name);
        const int colour = static_cast<int>(named - palette.materials.begin());
        // The order of these tests matters: the number is read only once the index is known to lie
        // inside numbers, which may be shorter than materials.
        if (named == palette.materials.end() ||
            static_cast<std::size_t>(colour) >= palette.numbers.size() ||
            palette.numbers[colour].empty()) {
            continue;
        }
        const auto same = std::find(colours_.begin(), colours_.end(), colour);
        // For a colour not yet listed, same is the end, so this is the index push_back gives it
        // below. Slots named red, blue, red get 0, 1, 0.
        colourOfSlot_[slot] = static_cast<int>(same - colours_.begin());
        if (same == colours_.end()) {
            colours_.push_back(colour);
        }
    }
}

float NumberPlacement::FontFitting(float side, const std::string& text) {
    // The text must fit the square both ways, so the larger of its height and width per unit of
    // font size decides. For a side of 100, one digit gives 80 / 0.72 = 111, two digits give 80 /
    // 1.12 = 71. Empty text is measured as one digit.
    const float perFont = std::max(
        kDigitHeight, kDigitAdvance * static_cast<float>(std::max<std::size_t>(1, text.size())));
    return side * kFill / perFont;
}

void NumberPlacement::Place(Engine& engine, const Camera& camera,
                            const std::vector<const MeshRenderer*>& parts, const Palette& palette,
                            std::vector<PartNumber>& placed) {
    placed.clear();
    const Vec2 screen = engine.screenSize;
    const float shorter = std::min(screen.x, screen.y);
    if (shorter <= 0.0f) {
        return;
    }
    const Camera::Rays rays(camera);
    // On a 390 by 844 screen the limits are 11.7 and 27.3 pixels.
    const float smallest = kSmallestFont * shorter;
    const float largest = kLargestFont * shorter;
    // The largest grid at once, so that a part seen larger later costs no allocation.
    const std::size_t mostCells = static_cast<std::size_t>((kMostCells + 1) * (kMostCells + 1));
    // The reserve allows nine cells a side, not eight, because rounding in box / cell can lift the
    // ceil below one past kMostCells.
    cells_.reserve(mostCells);
    points_.reserve(mostCells);
    distance_.reserve(mostCells);
    for (const MeshRenderer* part : parts) {
        if (!part || !part->enabled || !part->object().activeWithParents()) {
            continue;
        }
        ColoursToPaint(*part, palette);
        Vec2 lo, hi;
        if (colours_.empty() || !ScreenBox(camera, *part, screen, lo, hi)) {
            continue;
        }
        // Too small on the screen for the smallest number: no rays spent.
        const Vec2 box = hi - lo;
        if (std::min(box.x, box.y) < smallest * kDigitHeight) {
            continue;
        }
        // With a smallest font of 11.7 the lower limit is 2.8 pixels. A box of 80 by 40 gets cells
        // of 10, so 8 by 4 of them; a box of 12 by 9 gets cells of 2.8, so 5 by 4.
        const float cell =
            std::max(smallest * kDigitHeight / 3.0f, std::max(box.x, box.y) / kMostCells);
        const int nx = std::max(1, static_cast<int>(std::ceil(box.x / cell)));
        const int ny = std::max(1, static_cast<int>(std::ceil(box.y / cell)));
        // Whole cells may overhang the box, so the grid is centred on it; first is the centre of
        // the cell with the lowest x and y.
        const Vec2 first = lo + (box - Vec2(nx * cell, ny * cell)) * 0.5f + Vec2(cell * 0.5f);
        // Each part starts from a grid without colours, so a ray that misses leaves -1 and its
        // point is not used.
        cells_.assign(static_cast<std::size_t>(nx * ny), -1);
        points_.assign(cells_.size(), Vec3(0.0f));
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                // Most rays over the box miss the part: the part alone is
                // asked first, the whole scene only when the part is met.
                RayHit hit;
                const Ray ray = rays(first + Vec2(x, y) * cell);
                // The cell counts only if the scene's nearest hit is on this very object, which
                // leaves out parts hidden behind others. The submesh index is used as the material
                // slot, hence the range test before the lookup.
                if (!RayMeetsObject(engine, ray, part->object()) || !CastRay(engine, ray, hit) ||
                    &hit.collider->object() != &part->object() || hit.submeshIndex < 0 ||
                    hit.submeshIndex >= static_cast<int>(colourOfSlot_.size())) {
                    continue;
                }
                // A painted slot stores -1 as well, so it bounds the unpainted area like any other
                // edge.
                cells_[y * nx + x] = colourOfSlot_[hit.submeshIndex];
                points_[y * nx + x] = hit.point;
            }
        }
        for (std::size_t c = 0; c < colours_.size(); ++c) {
            // The cells hold places in colours_, not palette indices, so c is passed and not
            // colours_[c].
            DistanceToEdge(cells_, nx, ny, static_cast<int>(c), distance_);
            Vec2 centre(0.0f);
            int count = 0;
            for (int i = 0; i < nx * ny; ++i) {
                if (distance_[i] > 0) {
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
                // Shallower cells are dropped here, so the nearness test below only decides
                // between cells of equal depth. A tie in nearness keeps the cell scanned first.
                if (distance_[i] == 0 || (best >= 0 && distance_[i] < distance_[best])) {
                    continue;
                }
                const float nearness = glm::length(Vec2(i % nx, i / nx) - centre);
                if (best < 0 || distance_[i] > distance_[best] || nearness < bestNearness) {
                    best = i;
                    bestNearness = nearness;
                }
            }
            const int colour = colours_[c];
            // A cell at distance d is the centre of a square 2d - 1 cells wide. With cells of 10
            // pixels, d = 2 gives a side of 30, which holds a font of 33 for one digit and 21 for
            // two.
            const float side = static_cast<float>(2 * distance_[best] - 1) * cell;
            const float fits = FontFitting(side, palette.numbers[colour]);
            if (fits < smallest) {
                continue; // too small to read
            }
            // Among equally deep cells near it (an even number of cells
            // across, or a longer shape), the middle of them, where the
            // surface there is the colour's; else the cell's own point.
            Vec2 middle(0.0f);
            int equals = 0;
            // Only cells within this reach are averaged, so an equally deep patch far away does
            // not pull the number off. The best cell itself is counted, which keeps equals above
            // zero for the division below. In a 2 by 2 block the middle is the corner shared by
            // the four cells.
            const int reach = distance_[best];
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int x = best % nx + dx, y = best / nx + dy;
                    if (x >= 0 && y >= 0 && x < nx && y < ny &&
                        distance_[y * nx + x] == distance_[best]) {
                        middle += Vec2(x, y);
                        ++equals;
                    }
                }
            }
            PartNumber& n = placed.emplace_back();
            n.part = part;
            n.colour = colour;
            n.emphasised = colour == palette.selected;
            n.position = points_[best];
            n.screen = first + Vec2(best % nx, best / nx) * cell;
            const Vec2 between = first + middle / static_cast<float>(equals) * cell;
            RayHit hit;
            // The middle of a bent shape can fall on another colour or part, so a new ray must
            // confirm it. A single deepest cell is its own middle and needs no ray.
            if (equals > 1 && CastRay(engine, rays(between), hit) &&
                &hit.collider->object() == &part->object() && hit.submeshIndex >= 0 &&
                hit.submeshIndex < static_cast<int>(colourOfSlot_.size()) &&
                colourOfSlot_[hit.submeshIndex] == static_cast<int>(c)) {
                // Both values move together, so that screen stays the image of position.
                n.position = hit.point;
                n.screen = between;
            }
            // The emphasis comes after the cap, so the selected colour's numbers may pass
            // kLargestFont: 27.3 becomes 32.8.
            n.fontPixels = std::min(fits, largest) * (n.emphasised ? kEmphasis : 1.0f);
        }
    }
}

} // namespace ph
