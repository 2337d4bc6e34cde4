#include "platform/3d/Bvh.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace ph {

namespace {

constexpr int kBins = 16;
// Splits stop paying below this many triangles unless the heuristic says so.
constexpr std::uint32_t kMaxLeaf = 4;
// Beyond this depth nodes are halved at the median, which bounds the depth (and
// the traversal stack) whatever the triangles look like.
constexpr int kMedianDepth = 40;
constexpr int kStackSize = 128;
// No sane hierarchy gets here: kMedianDepth + 32 halvings of a 32-bit count.
static_assert(kStackSize > kMedianDepth + 34);

struct BuildInfo {
    Vec3 lo, hi, centroid;
};

float HalfArea(const Vec3& lo, const Vec3& hi) {
    Vec3 d = hi - lo;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Entry distance of the ray into the box if it meets it within [0, tMax].
bool SlabHit(const Vec3& lo, const Vec3& hi, const Vec3& origin, const Vec3& inverse, float tMax,
             float& entry) {
    float tMin = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float t1 = (lo[k] - origin[k]) * inverse[k];
        float t2 = (hi[k] - origin[k]) * inverse[k];
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
    }
    entry = tMin;
    return tMin <= tMax;
}

// The bin of a centroid coordinate. The product may be NaN or infinite for
// degenerate extents (0 × inf, a huge span); such values land in an end bin
// rather than converting to an integer out of range.
int BinOf(float coordinate, float base, float scale) {
    float f = (coordinate - base) * scale;
    if (!(f > 0.0f)) {
        return 0; // also NaN
    }
    return f >= static_cast<float>(kBins - 1) ? kBins - 1 : static_cast<int>(f);
}

Vec3 InverseDirection(const Vec3& direction) {
    Vec3 inverse;
    for (int k = 0; k < 3; ++k) {
        // A large finite stand-in for 1/0 keeps 0 × it from making a NaN.
        inverse[k] = std::fabs(direction[k]) > 1e-30f ? 1.0f / direction[k] : 1e30f;
    }
    return inverse;
}

} // namespace

// [SECTION] Triangle and box tests

bool Bvh::IntersectBox(const Vec3& origin, const Vec3& direction, const Vec3& lo, const Vec3& hi,
                       float maxDistance) {
    float entry;
    return maxDistance >= 0.0f &&
           SlabHit(lo, hi, origin, InverseDirection(direction), maxDistance, entry);
}

bool Bvh::IntersectTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0,
                            const Vec3& e1, const Vec3& e2, float maxDistance, float& t) {
    Vec3 p = glm::cross(direction, e2);
    float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-20f) {
        return false; // the ray lies in the triangle's plane, or the triangle has no area
    }
    float inverse = 1.0f / det;
    Vec3 s = origin - v0;
    float u = glm::dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    Vec3 q = glm::cross(s, e1);
    float v = glm::dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    float distance = glm::dot(e2, q) * inverse;
    if (!(distance >= 0.0f && distance <= maxDistance)) {
        return false;
    }
    t = distance;
    return true;
}

// [SECTION] Build

void Bvh::Build(const std::vector<Vec3>& vertices,
                const std::vector<std::vector<std::uint32_t>>& submeshes) {
    nodes_.clear();
    triangles_.clear();
    sources_.clear();
    depth_ = 0;

    std::vector<Triangle> triangles;
    std::vector<Source> sources;
    std::vector<BuildInfo> info;
    std::int32_t global = 0;
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const std::vector<std::uint32_t>& indices = submeshes[s];
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3, ++global) {
            std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                continue;
            }
            const Vec3 &p0 = vertices[a], &p1 = vertices[b], &p2 = vertices[c];
            if (!Finite(p0) || !Finite(p1) || !Finite(p2)) {
                continue;
            }
            triangles.push_back({p0, p1 - p0, p2 - p0});
            sources.push_back({global, static_cast<std::int32_t>(s)});
            Vec3 lo = glm::min(p0, glm::min(p1, p2));
            Vec3 hi = glm::max(p0, glm::max(p1, p2));
            // Halved before the sum, which cannot overflow for finite extents.
            info.push_back({lo, hi, lo * 0.5f + hi * 0.5f});
        }
    }
    if (triangles.empty()) {
        return;
    }
    if (triangles.size() > 0x7fffffffu) {
        throw std::length_error("Bvh: too many triangles");
    }

    const auto n = static_cast<std::uint32_t>(triangles.size());
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    nodes_.reserve(2 * static_cast<std::size_t>(n) - 1);
    nodes_.push_back({Vec3(0), 0, Vec3(0), n});

    struct Work {
        std::uint32_t node;
        int depth;
    };
    std::vector<Work> work{{0, 1}};
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        depth_ = std::max(depth_, w.depth);
        const std::uint32_t first = nodes_[w.node].first;
        const std::uint32_t count = nodes_[w.node].count;

        Vec3 lo(INFINITY), hi(-INFINITY), clo(INFINITY), chi(-INFINITY);
        for (std::uint32_t i = first; i < first + count; ++i) {
            const BuildInfo& t = info[order[i]];
            lo = glm::min(lo, t.lo);
            hi = glm::max(hi, t.hi);
            clo = glm::min(clo, t.centroid);
            chi = glm::max(chi, t.centroid);
        }
        nodes_[w.node].lo = lo;
        nodes_[w.node].hi = hi;
        if (count <= 2) {
            continue;
        }
        Vec3 extent = chi - clo;

        std::uint32_t mid = first;
        if (w.depth >= kMedianDepth) {
            int axis =
                extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
            if (extent[axis] <= 0.0f) {
                continue; // every centroid in one place: no split separates them
            }
            mid = first + count / 2;
            std::nth_element(order.begin() + first, order.begin() + mid,
                             order.begin() + first + count, [&](std::uint32_t x, std::uint32_t y) {
                                 return info[x].centroid[axis] < info[y].centroid[axis];
                             });
        } else {
            // Binned surface-area heuristic over the three axes.
            int bestAxis = -1, bestSplit = 0;
            float bestCost = INFINITY;
            for (int axis = 0; axis < 3; ++axis) {
                if (extent[axis] <= 0.0f) {
                    continue;
                }
                std::uint32_t binCount[kBins] = {};
                Vec3 binLo[kBins], binHi[kBins];
                std::fill(binLo, binLo + kBins, Vec3(INFINITY));
                std::fill(binHi, binHi + kBins, Vec3(-INFINITY));
                float scale = kBins / extent[axis];
                if (!std::isfinite(scale) || scale <= 0.0f) {
                    continue; // a span too small (or too large) to bin along this axis
                }
                for (std::uint32_t i = first; i < first + count; ++i) {
                    const BuildInfo& t = info[order[i]];
                    int b = BinOf(t.centroid[axis], clo[axis], scale);
                    ++binCount[b];
                    binLo[b] = glm::min(binLo[b], t.lo);
                    binHi[b] = glm::max(binHi[b], t.hi);
                }
                float rightArea[kBins];
                std::uint32_t rightCount[kBins];
                Vec3 rlo(INFINITY), rhi(-INFINITY);
                std::uint32_t rc = 0;
                for (int b = kBins - 1; b > 0; --b) {
                    rc += binCount[b];
                    rlo = glm::min(rlo, binLo[b]);
                    rhi = glm::max(rhi, binHi[b]);
                    rightCount[b] = rc;
                    rightArea[b] = rc ? HalfArea(rlo, rhi) : 0.0f;
                }
                Vec3 llo(INFINITY), lhi(-INFINITY);
                std::uint32_t lc = 0;
                for (int split = 1; split < kBins; ++split) {
                    lc += binCount[split - 1];
                    llo = glm::min(llo, binLo[split - 1]);
                    lhi = glm::max(lhi, binHi[split - 1]);
                    if (lc == 0 || rightCount[split] == 0) {
                        continue;
                    }
                    float cost = HalfArea(llo, lhi) * lc + rightArea[split] * rightCount[split];
                    if (cost < bestCost) {
                        bestCost = cost;
                        bestAxis = axis;
                        bestSplit = split;
                    }
                }
            }
            if (bestAxis < 0) {
                continue; // every centroid in one place
            }
            float parentArea = HalfArea(lo, hi);
            float splitCost = 1.0f + (parentArea > 0.0f ? bestCost / parentArea : 0.0f);
            if (splitCost >= static_cast<float>(count) && count <= kMaxLeaf) {
                continue;
            }
            float scale = kBins / extent[bestAxis];
            float base = clo[bestAxis];
            auto it = std::partition(
                order.begin() + first, order.begin() + first + count, [&](std::uint32_t i) {
                    return BinOf(info[i].centroid[bestAxis], base, scale) < bestSplit;
                });
            mid = static_cast<std::uint32_t>(it - order.begin());
        }
        if (mid == first || mid == first + count) {
            continue;
        }
        auto left = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back({Vec3(0), first, Vec3(0), mid - first});
        nodes_.push_back({Vec3(0), mid, Vec3(0), first + count - mid});
        nodes_[w.node].first = left;
        nodes_[w.node].count = 0;
        work.push_back({left + 1, w.depth + 1});
        work.push_back({left, w.depth + 1});
    }

    triangles_.reserve(n);
    sources_.reserve(n);
    for (std::uint32_t i : order) {
        triangles_.push_back(triangles[i]);
        sources_.push_back(sources[i]);
    }
}

// [SECTION] Queries

bool Bvh::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, Hit& hit) const {
    if (nodes_.empty() || !(maxDistance >= 0.0f) || glm::dot(direction, direction) == 0.0f) {
        return false;
    }
    Vec3 inverse = InverseDirection(direction);
    float best = maxDistance;
    bool found = false;
    std::uint32_t stack[kStackSize];
    int top = 0;
    float entry;
    if (!SlabHit(nodes_[0].lo, nodes_[0].hi, origin, inverse, best, entry)) {
        return false;
    }
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!SlabHit(node.lo, node.hi, origin, inverse, best, entry)) {
            continue; // a nearer hit was found after this node was queued
        }
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Triangle& t = triangles_[i];
                float distance;
                if (IntersectTriangle(origin, direction, t.v0, t.e1, t.e2, best, distance) &&
                    (!found || distance < best)) {
                    found = true;
                    best = distance;
                    hit.distance = distance;
                    hit.triangle = sources_[i].triangle;
                    hit.submesh = sources_[i].submesh;
                }
            }
            continue;
        }
        std::uint32_t near = node.first, far = node.first + 1;
        float nearEntry, farEntry;
        bool nearHit = SlabHit(nodes_[near].lo, nodes_[near].hi, origin, inverse, best, nearEntry);
        bool farHit = SlabHit(nodes_[far].lo, nodes_[far].hi, origin, inverse, best, farEntry);
        if (nearHit && farHit && farEntry < nearEntry) {
            std::swap(near, far);
        }
        if (farHit && nearHit) {
            stack[top++] = far;
        }
        if (nearHit) {
            stack[top++] = near;
        } else if (farHit) {
            stack[top++] = far;
        }
    }
    return found;
}

bool Bvh::CastRayBruteForce(const std::vector<Vec3>& vertices,
                            const std::vector<std::vector<std::uint32_t>>& submeshes,
                            const Vec3& origin, const Vec3& direction, float maxDistance,
                            Hit& hit) {
    if (!(maxDistance >= 0.0f)) {
        return false;
    }
    float best = maxDistance;
    bool found = false;
    int global = 0;
    for (std::size_t s = 0; s < submeshes.size(); ++s) {
        const std::vector<std::uint32_t>& indices = submeshes[s];
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3, ++global) {
            std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                continue;
            }
            const Vec3& p0 = vertices[a];
            float distance;
            if (IntersectTriangle(origin, direction, p0, vertices[b] - p0, vertices[c] - p0, best,
                                  distance) &&
                (!found || distance < best)) {
                found = true;
                best = distance;
                hit.distance = distance;
                hit.triangle = global;
                hit.submesh = static_cast<int>(s);
            }
        }
    }
    return found;
}

} // namespace ph
