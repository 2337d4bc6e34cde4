#include "platform/3d/Bvh.h"

#include "platform/3d/BoxRay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace ph {

namespace {

constexpr int kBins = 16;
// A leaf holds at most this many triangles unless no split separates them.
constexpr std::uint32_t kMaxLeaf = 8;
// The cost of meeting a node's four boxes, in tests of a packet of four triangles (the heuristic's
// trade between a deeper tree and longer leaves).
constexpr float kNodeCost = 1.0f;
struct Triangle {
    Vec3 v0, e1, e2;
};
// Beyond this depth nodes are halved at the median, which bounds the depth (and
// the traversal stack) whatever the triangles look like.
constexpr int kMedianDepth = 40;
// A node pushes at most three children; folding binary levels into nodes of
// four never deepens the tree, which is at most kMedianDepth + 32 halvings of
// a 32-bit count (and a few packet-sized steps) deep.
constexpr int kStackSize = 3 * (kMedianDepth + 40);

struct BuildInfo {
    Vec3 lo, hi, centroid;
};

// The binary tree the heuristic builds, folded into Bvh::Node afterwards.
struct BinaryNode {
    Vec3 lo;
    std::uint32_t first; // leaf: first triangle; inner: index of the left child
    Vec3 hi;
    std::uint32_t count; // leaf: number of triangles; inner: 0
};

// Triangles are met four at a time: a leaf costs as many tests as it has packets.
float Packets(std::uint32_t triangles) {
    return static_cast<float>((triangles + 3) / 4);
}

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

// The left child's share of a split of `count` (> 4) triangles near `left`, in
// whole packets of four. With every left child so, every leaf but the last
// starts a packet and fills its packets (the nodes off the tree's right edge
// all have a multiple of four).
std::uint32_t WholePackets(std::uint32_t left, std::uint32_t count) {
    std::uint32_t whole = (left + 2) / 4 * 4;
    return std::clamp(whole, 4u, (count - 1) / 4 * 4);
}

// Binary tree over info (binned surface-area heuristic); `order` ends up in
// leaf order. Returns the tree's nodes, the root first.
std::vector<BinaryNode> BuildBinary(const std::vector<BuildInfo>& info,
                                    std::vector<std::uint32_t>& order) {
    const auto n = static_cast<std::uint32_t>(info.size());
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<BinaryNode> nodes;
    nodes.reserve(2 * static_cast<std::size_t>(n) - 1);
    nodes.push_back({Vec3(0), 0, Vec3(0), n});

    struct Work {
        std::uint32_t node;
        int depth;
    };
    std::vector<Work> work{{0, 1}};
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        const std::uint32_t first = nodes[w.node].first;
        const std::uint32_t count = nodes[w.node].count;

        Vec3 lo(INFINITY), hi(-INFINITY), clo(INFINITY), chi(-INFINITY);
        for (std::uint32_t i = first; i < first + count; ++i) {
            const BuildInfo& t = info[order[i]];
            lo = glm::min(lo, t.lo);
            hi = glm::max(hi, t.hi);
            clo = glm::min(clo, t.centroid);
            chi = glm::max(chi, t.centroid);
        }
        nodes[w.node].lo = lo;
        nodes[w.node].hi = hi;
        if (count <= 4) {
            continue; // one packet
        }
        Vec3 extent = chi - clo;

        std::uint32_t mid = first;
        if (w.depth >= kMedianDepth) {
            int axis =
                extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
            if (count <= kMaxLeaf || extent[axis] <= 0.0f) {
                continue; // small enough, or every centroid in one place
            }
            mid = first + WholePackets(count / 2, count);
            std::nth_element(order.begin() + first, order.begin() + mid,
                             order.begin() + first + count, [&](std::uint32_t x, std::uint32_t y) {
                                 return info[x].centroid[axis] < info[y].centroid[axis];
                             });
        } else {
            // Binned surface-area heuristic over the three axes, binned in one pass.
            std::uint32_t binCount[3][kBins] = {};
            Vec3 binLo[3][kBins], binHi[3][kBins];
            float scale[3];
            for (int axis = 0; axis < 3; ++axis) {
                std::fill(binLo[axis], binLo[axis] + kBins, Vec3(INFINITY));
                std::fill(binHi[axis], binHi[axis] + kBins, Vec3(-INFINITY));
                scale[axis] = extent[axis] > 0.0f ? kBins / extent[axis] : 0.0f;
                if (!std::isfinite(scale[axis])) {
                    scale[axis] = 0.0f; // a span too small (or too large) to bin along
                }
            }
            for (std::uint32_t i = first; i < first + count; ++i) {
                const BuildInfo& t = info[order[i]];
                for (int axis = 0; axis < 3; ++axis) {
                    int b = BinOf(t.centroid[axis], clo[axis], scale[axis]);
                    ++binCount[axis][b];
                    binLo[axis][b] = glm::min(binLo[axis][b], t.lo);
                    binHi[axis][b] = glm::max(binHi[axis][b], t.hi);
                }
            }
            int bestAxis = -1, bestSplit = 0;
            float bestCost = INFINITY;
            for (int axis = 0; axis < 3; ++axis) {
                if (scale[axis] <= 0.0f) {
                    continue;
                }
                float rightArea[kBins];
                std::uint32_t rightCount[kBins];
                Vec3 rlo(INFINITY), rhi(-INFINITY);
                std::uint32_t rc = 0;
                for (int b = kBins - 1; b > 0; --b) {
                    rc += binCount[axis][b];
                    rlo = glm::min(rlo, binLo[axis][b]);
                    rhi = glm::max(rhi, binHi[axis][b]);
                    rightCount[b] = rc;
                    rightArea[b] = rc ? HalfArea(rlo, rhi) : 0.0f;
                }
                Vec3 llo(INFINITY), lhi(-INFINITY);
                std::uint32_t lc = 0;
                for (int split = 1; split < kBins; ++split) {
                    lc += binCount[axis][split - 1];
                    llo = glm::min(llo, binLo[axis][split - 1]);
                    lhi = glm::max(lhi, binHi[axis][split - 1]);
                    if (lc == 0 || rightCount[split] == 0) {
                        continue;
                    }
                    float cost = HalfArea(llo, lhi) * Packets(lc) +
                                 rightArea[split] * Packets(rightCount[split]);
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
            float splitCost = kNodeCost + (parentArea > 0.0f ? bestCost / parentArea : 0.0f);
            if (splitCost >= Packets(count) && count <= kMaxLeaf) {
                continue;
            }
            float s = scale[bestAxis];
            float base = clo[bestAxis];
            auto it = std::partition(
                order.begin() + first, order.begin() + first + count, [&](std::uint32_t i) {
                    return BinOf(info[i].centroid[bestAxis], base, s) < bestSplit;
                });
            mid = static_cast<std::uint32_t>(it - order.begin());
            if (mid == first || mid == first + count) {
                continue;
            }
            // Whole packets on the left: the few triangles nearest the split
            // plane cross to make it so.
            std::uint32_t aligned = first + WholePackets(mid - first, count);
            if (aligned != mid) {
                std::nth_element(order.begin() + first, order.begin() + aligned,
                                 order.begin() + first + count,
                                 [&](std::uint32_t x, std::uint32_t y) {
                                     return info[x].centroid[bestAxis] < info[y].centroid[bestAxis];
                                 });
                mid = aligned;
            }
        }
        auto left = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({Vec3(0), first, Vec3(0), mid - first});
        nodes.push_back({Vec3(0), mid, Vec3(0), first + count - mid});
        nodes[w.node].first = left;
        nodes[w.node].count = 0;
        work.push_back({left + 1, w.depth + 1});
        work.push_back({left, w.depth + 1});
    }
    return nodes;
}

} // namespace

// [SECTION] Triangle and box tests

Vec3 Bvh::InverseDirection(const Vec3& direction) {
    Vec3 inverse;
    for (int k = 0; k < 3; ++k) {
        inverse[k] = std::fabs(direction[k]) > 1e-30f ? 1.0f / direction[k] : 1e30f;
    }
    return inverse;
}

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
    packets_.clear();
    firstOfSubmesh_.clear();
    triangleCount_ = 0;
    depth_ = 0;

    std::vector<Triangle> triangles;
    std::vector<std::uint32_t> sources;
    std::vector<BuildInfo> info;
    std::size_t total = 0;
    for (const std::vector<std::uint32_t>& indices : submeshes) {
        total += indices.size() / 3;
    }
    if (total > 0x7fffffffu) {
        throw std::length_error("Bvh: too many triangles");
    }
    triangles.reserve(total);
    sources.reserve(total);
    info.reserve(total);
    std::uint32_t global = 0;
    for (const std::vector<std::uint32_t>& indices : submeshes) {
        firstOfSubmesh_.push_back(global);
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
            sources.push_back(global);
            Vec3 lo = glm::min(p0, glm::min(p1, p2));
            Vec3 hi = glm::max(p0, glm::max(p1, p2));
            // Halved before the sum, which cannot overflow for finite extents.
            info.push_back({lo, hi, lo * 0.5f + hi * 0.5f});
        }
    }
    if (triangles.empty()) {
        firstOfSubmesh_.clear();
        return;
    }

    std::vector<std::uint32_t> order;
    std::vector<BinaryNode> binary = BuildBinary(info, order);
    info = {};

    // Fold the binary tree into nodes of four: a node's children are those of
    // its binary counterpart, the largest inner one opened until there are four.
    nodes_.reserve(binary.size() / 3 + 1);
    nodes_.emplace_back();
    struct Work {
        std::uint32_t binary, node;
        int depth;
    };
    std::vector<Work> work{{0, 0, 1}};
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        depth_ = std::max(depth_, w.depth + 1);
        std::uint32_t kids[4];
        int kidCount = 0;
        if (binary[w.binary].count > 0) {
            kids[kidCount++] = w.binary; // a root that is a leaf
        } else {
            kids[kidCount++] = binary[w.binary].first;
            kids[kidCount++] = binary[w.binary].first + 1;
        }
        while (kidCount < 4) {
            int widest = -1;
            float widestArea = -1.0f;
            for (int k = 0; k < kidCount; ++k) {
                const BinaryNode& b = binary[kids[k]];
                float area = HalfArea(b.lo, b.hi);
                if (b.count == 0 && area > widestArea) {
                    widest = k;
                    widestArea = area;
                }
            }
            if (widest < 0) {
                break;
            }
            std::uint32_t opened = kids[widest];
            kids[widest] = binary[opened].first;
            kids[kidCount++] = binary[opened].first + 1;
        }
        Node node;
        for (int k = 0; k < 4; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                // Unused: an inside-out box, which no ray meets.
                node.planes[2 * axis][k] = INFINITY;
                node.planes[2 * axis + 1][k] = -INFINITY;
            }
            node.child[k] = 0;
            node.count[k] = 0;
        }
        for (int k = 0; k < kidCount; ++k) {
            const BinaryNode& b = binary[kids[k]];
            for (int axis = 0; axis < 3; ++axis) {
                node.planes[2 * axis][k] = b.lo[axis];
                node.planes[2 * axis + 1][k] = b.hi[axis];
            }
            if (b.count > 0) {
                node.child[k] = b.first;
                node.count[k] = b.count;
            } else {
                node.child[k] = static_cast<std::uint32_t>(nodes_.size());
                nodes_.emplace_back();
                work.push_back({kids[k], node.child[k], w.depth + 1});
            }
        }
        nodes_[w.node] = node;
    }

    triangleCount_ = triangles.size();
    packets_.resize((triangleCount_ + 3) / 4);
    for (std::size_t i = 0; i < packets_.size() * 4; ++i) {
        // Past the end: no area (and no corner a NaN could come from).
        Triangle t = i < order.size() ? triangles[order[i]] : Triangle{};
        Packet& packet = packets_[i / 4];
        for (int axis = 0; axis < 3; ++axis) {
            packet.v0[axis][i % 4] = t.v0[axis];
            packet.e1[axis][i % 4] = t.e1[axis];
            packet.e2[axis][i % 4] = t.e2[axis];
        }
        packet.source[i % 4] = i < order.size() ? sources[order[i]] : 0;
    }
}

std::size_t Bvh::memoryBytes() const {
    return nodes_.capacity() * sizeof(Node) + packets_.capacity() * sizeof(Packet) +
           firstOfSubmesh_.capacity() * sizeof(std::uint32_t);
}

// [SECTION] As bytes

namespace {

template <class T> void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}
template <class T> void AppendAll(std::string& out, const std::vector<T>& values) {
    Append<std::uint64_t>(out, values.size());
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}
template <class T> bool Take(std::string_view& in, T& value) {
    if (in.size() < sizeof(T)) {
        return false;
    }
    std::memcpy(&value, in.data(), sizeof(T));
    in.remove_prefix(sizeof(T));
    return true;
}
template <class T> bool TakeAll(std::string_view& in, std::vector<T>& values) {
    std::uint64_t n = 0;
    if (!Take(in, n) || n > in.size() / sizeof(T)) {
        return false;
    }
    values.resize(static_cast<std::size_t>(n));
    if (!values.empty()) {
        std::memcpy(values.data(), in.data(), values.size() * sizeof(T));
    }
    in.remove_prefix(values.size() * sizeof(T));
    return true;
}

} // namespace

void Bvh::Write(std::string& out) const {
    Append<std::uint64_t>(out, triangleCount_);
    Append<std::int32_t>(out, depth_);
    AppendAll(out, nodes_);
    AppendAll(out, packets_);
    AppendAll(out, firstOfSubmesh_);
}

bool Bvh::Read(std::string_view in, const std::vector<std::vector<std::uint32_t>>& submeshes) {
    auto refuse = [this] {
        *this = Bvh();
        return false;
    };
    std::uint64_t triangles = 0;
    std::int32_t depth = 0;
    if (!Take(in, triangles) || !Take(in, depth) || !TakeAll(in, nodes_) ||
        !TakeAll(in, packets_) || !TakeAll(in, firstOfSubmesh_) || !in.empty()) {
        return refuse();
    }
    // The submeshes' first triangles as Build numbers them.
    std::uint64_t total = 0;
    std::vector<std::uint32_t> firsts;
    for (const std::vector<std::uint32_t>& indices : submeshes) {
        firsts.push_back(static_cast<std::uint32_t>(total));
        total += indices.size() / 3;
    }
    if (triangles == 0) {
        // Build leaves nothing for a mesh without a sound triangle.
        return nodes_.empty() && packets_.empty() && firstOfSubmesh_.empty() ? true : refuse();
    }
    if (triangles > total || firstOfSubmesh_ != firsts || nodes_.empty() ||
        packets_.size() != (triangles + 3) / 4 || depth < 1 || depth > kStackSize / 3) {
        return refuse();
    }
    for (const Packet& packet : packets_) {
        for (std::uint32_t source : packet.source) {
            if (source >= total) {
                return refuse();
            }
        }
    }
    // Children come after their parents (as Build lays them out), so the
    // nodes form no cycle and one pass finds each node's depth.
    std::vector<int> levels(nodes_.size(), 0);
    levels[0] = 1;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (levels[i] == 0 || levels[i] >= depth) {
            return refuse(); // not reached from the root, or deeper than said
        }
        const Node& node = nodes_[i];
        for (int k = 0; k < 4; ++k) {
            std::uint32_t child = node.child[k], count = node.count[k];
            if (count > 0) {
                if (child > triangles || count > triangles - child) {
                    return refuse();
                }
            } else if (child > i && child < nodes_.size()) {
                if (levels[child] != 0) {
                    return refuse(); // reached twice
                }
                levels[child] = levels[i] + 1;
            } else {
                // An unused slot: its box inside out, so that no ray enters it.
                for (int axis = 0; axis < 3; ++axis) {
                    if (child != 0 || !(node.planes[2 * axis][k] == INFINITY) ||
                        !(node.planes[2 * axis + 1][k] == -INFINITY)) {
                        return refuse();
                    }
                }
            }
        }
    }
    triangleCount_ = static_cast<std::size_t>(triangles);
    depth_ = depth;
    return true;
}

// [SECTION] Queries

namespace {

// The lane of the nearest of four triangles that the ray meets within
// [0, maxDistance] (the lowest such lane on equal distances), with its
// distance; -1 if none. Each lane's arithmetic is Bvh::IntersectTriangle's, in
// the same order, so that both give the same distance to the bit.
int MeetPacket(const float (&v0)[3][4], const float (&e1)[3][4], const float (&e2)[3][4],
               const Vec3& origin, const Vec3& direction, float maxDistance, float& distance) {
#ifdef PH_BOX_RAY_SSE
    const __m128 dx = _mm_set1_ps(direction.x), dy = _mm_set1_ps(direction.y),
                 dz = _mm_set1_ps(direction.z);
    const __m128 e1x = _mm_load_ps(e1[0]), e1y = _mm_load_ps(e1[1]), e1z = _mm_load_ps(e1[2]);
    const __m128 e2x = _mm_load_ps(e2[0]), e2y = _mm_load_ps(e2[1]), e2z = _mm_load_ps(e2[2]);
    auto mul = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    auto dot = [&](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
        return _mm_add_ps(_mm_add_ps(mul(ax, bx), mul(ay, by)), mul(az, bz));
    };
    // p = direction × e2
    __m128 px = _mm_sub_ps(mul(dy, e2z), mul(e2y, dz));
    __m128 py = _mm_sub_ps(mul(dz, e2x), mul(e2z, dx));
    __m128 pz = _mm_sub_ps(mul(dx, e2y), mul(e2x, dy));
    __m128 det = dot(e1x, e1y, e1z, px, py, pz);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    __m128 ok = _mm_cmpge_ps(_mm_andnot_ps(signBit, det), _mm_set1_ps(1e-20f));
    if (_mm_movemask_ps(ok) == 0) {
        return -1;
    }
    __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), det);
    __m128 sx = _mm_sub_ps(_mm_set1_ps(origin.x), _mm_load_ps(v0[0]));
    __m128 sy = _mm_sub_ps(_mm_set1_ps(origin.y), _mm_load_ps(v0[1]));
    __m128 sz = _mm_sub_ps(_mm_set1_ps(origin.z), _mm_load_ps(v0[2]));
    __m128 u = mul(dot(sx, sy, sz, px, py, pz), inverse);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmple_ps(u, one)));
    // q = s × e1
    __m128 qx = _mm_sub_ps(mul(sy, e1z), mul(e1y, sz));
    __m128 qy = _mm_sub_ps(mul(sz, e1x), mul(e1z, sx));
    __m128 qz = _mm_sub_ps(mul(sx, e1y), mul(e1x, sy));
    __m128 v = mul(dot(dx, dy, dz, qx, qy, qz), inverse);
    ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(_mm_add_ps(u, v), one)));
    __m128 t = mul(dot(e2x, e2y, e2z, qx, qy, qz), inverse);
    ok = _mm_and_ps(ok,
                    _mm_and_ps(_mm_cmpge_ps(t, zero), _mm_cmple_ps(t, _mm_set1_ps(maxDistance))));
    int mask = _mm_movemask_ps(ok);
    if (mask == 0) {
        return -1;
    }
    alignas(16) float ts[4];
    _mm_store_ps(ts, t);
    int lane = -1;
    for (int k = 0; k < 4; ++k) {
        if ((mask & (1 << k)) && (lane < 0 || ts[k] < ts[lane])) {
            lane = k;
        }
    }
    distance = ts[lane];
    return lane;
#else
    int lane = -1;
    float nearest = 0.0f;
    for (int k = 0; k < 4; ++k) {
        float t;
        if (Bvh::IntersectTriangle(origin, direction, {v0[0][k], v0[1][k], v0[2][k]},
                                   {e1[0][k], e1[1][k], e1[2][k]}, {e2[0][k], e2[1][k], e2[2][k]},
                                   maxDistance, t) &&
            (lane < 0 || t < nearest)) {
            lane = k;
            nearest = t;
        }
    }
    distance = nearest;
    return lane;
#endif
}

// A ray with a direction and a reach, every number finite.
bool CastableRay(const Vec3& origin, const Vec3& direction, float maxDistance) {
    return maxDistance >= 0.0f && glm::dot(direction, direction) != 0.0f && Finite(origin) &&
           Finite(direction);
}

} // namespace

bool Bvh::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, Hit& hit) const {
    if (nodes_.empty() || !CastableRay(origin, direction, maxDistance)) {
        return false;
    }
    const BoxRay r(origin, direction);

    struct Item {
        std::uint32_t child, count; // as in Node
        float entry;
    };
    Item stack[kStackSize];
    int top = 0;
    Item at{0, 0, 0.0f}; // the root
    float best = maxDistance;
    std::uint32_t bestPacket = 0;
    int bestLane = 0;
    bool found = false;
    for (;;) {
        if (at.count > 0) {
            for (std::uint32_t i = at.child / 4; i <= (at.child + at.count - 1) / 4; ++i) {
                const Packet& packet = packets_[i];
                float distance;
                int lane =
                    MeetPacket(packet.v0, packet.e1, packet.e2, origin, direction, best, distance);
                if (lane >= 0 && (!found || distance < best)) {
                    found = true;
                    best = distance;
                    bestPacket = i;
                    bestLane = lane;
                }
            }
        } else {
            const Node& node = nodes_[at.child];
            float entry[4];
            int mask = r.Meet(node.planes, best, entry);
            if (mask != 0) {
                // The children met, nearest first; all but the nearest wait on the stack.
                Item met[4];
                int n = 0;
                for (int k = 0; k < 4; ++k) {
                    if (mask & (1 << k)) {
                        Item item{node.child[k], node.count[k], entry[k]};
                        // Asked for now, while the siblings are sorted and met.
                        const char* next =
                            item.count > 0
                                ? reinterpret_cast<const char*>(&packets_[item.child / 4])
                                : reinterpret_cast<const char*>(&nodes_[item.child]);
                        __builtin_prefetch(next);
                        __builtin_prefetch(next + 64);
                        int j = n++;
                        for (; j > 0 && met[j - 1].entry > item.entry; --j) {
                            met[j] = met[j - 1];
                        }
                        met[j] = item;
                    }
                }
                for (int j = n - 1; j > 0; --j) {
                    stack[top++] = met[j];
                }
                at = met[0];
                continue;
            }
        }
        // The nearest waiting child that a hit found since has not put out of reach.
        do {
            if (top == 0) {
                if (found) {
                    const Packet& packet = packets_[bestPacket];
                    hit.distance = best;
                    const std::uint32_t source = packet.source[bestLane];
                    hit.triangle = static_cast<int>(source);
                    hit.normal = glm::cross(Vec3(packet.e1[0][bestLane], packet.e1[1][bestLane],
                                                 packet.e1[2][bestLane]),
                                            Vec3(packet.e2[0][bestLane], packet.e2[1][bestLane],
                                                 packet.e2[2][bestLane]));
                    hit.submesh = static_cast<int>(std::upper_bound(firstOfSubmesh_.begin(),
                                                                    firstOfSubmesh_.end(), source) -
                                                   firstOfSubmesh_.begin()) -
                                  1;
                }
                return found;
            }
            at = stack[--top];
        } while (at.entry > best);
    }
}

bool Bvh::Meets(const Vec3& origin, const Vec3& direction, float maxDistance) const {
    // CastRay's walk with its reach kept at maxDistance: while CastRay has
    // found nothing its reach is that too, so both visit the same boxes and
    // triangles until the first hit.
    if (nodes_.empty() || !CastableRay(origin, direction, maxDistance)) {
        return false;
    }
    const BoxRay r(origin, direction);
    struct Item {
        std::uint32_t child, count; // as in Node
    };
    Item stack[kStackSize];
    int top = 0;
    Item at{0, 0}; // the root
    for (;;) {
        if (at.count > 0) {
            for (std::uint32_t i = at.child / 4; i <= (at.child + at.count - 1) / 4; ++i) {
                const Packet& packet = packets_[i];
                float distance;
                if (MeetPacket(packet.v0, packet.e1, packet.e2, origin, direction, maxDistance,
                               distance) >= 0) {
                    return true;
                }
            }
        } else {
            const Node& node = nodes_[at.child];
            float entry[4];
            int mask = r.Meet(node.planes, maxDistance, entry);
            if (mask != 0) {
                // The nearest child met first, as CastRay takes them.
                int nearest = -1;
                for (int k = 0; k < 4; ++k) {
                    if ((mask & (1 << k)) && (nearest < 0 || entry[k] < entry[nearest])) {
                        nearest = k;
                    }
                }
                for (int k = 0; k < 4; ++k) {
                    if ((mask & (1 << k)) && k != nearest) {
                        stack[top++] = {node.child[k], node.count[k]};
                    }
                }
                at = {node.child[nearest], node.count[nearest]};
                continue;
            }
        }
        if (top == 0) {
            return false;
        }
        at = stack[--top];
    }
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
            const Vec3 e1 = vertices[b] - p0, e2 = vertices[c] - p0;
            float distance;
            if (IntersectTriangle(origin, direction, p0, e1, e2, best, distance) &&
                (!found || distance < best)) {
                found = true;
                best = distance;
                hit.distance = distance;
                hit.triangle = global;
                hit.submesh = static_cast<int>(s);
                hit.normal = glm::cross(e1, e2);
            }
        }
    }
    return found;
}

} // namespace ph
