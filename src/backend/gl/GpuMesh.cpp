/*
 * Turns an indexed mesh into GL buffers that are drawn as runs of material slots, for a
 * flat-shaded pass and an outline pass. FlatVertices unrolls the triangles and fills the slot
 * ranges; OutlineNormals and ClosedWinding then work on that flat array alone and match corners by
 * the bits of their positions, since the indices are gone by then. UploadData reads ranges_, so
 * both constructors set it first. The two vertex arrays share one position buffer and one vertex
 * numbering, which lets DrawSlots serve whichever of them is bound. Construction, drawing and
 * destruction need a current GL context.
 */
#include "backend/gl/GpuMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ph {

namespace {

// A float's bits (std::bit_cast is missing from the browser build's library).
std::uint32_t Bits(float f) {
    // Comparing bits instead of floats gives the sorts below a strict order even for NaN, but it
    // also makes 0.0 and -0.0 two different positions.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

// [SECTION] Vertex data: flat triangles and outline normals

std::vector<float> GpuMesh::FlatVertices(const Mesh& mesh, std::vector<Range>& ranges) {
    std::vector<float> data;
    // Three vertices of six floats make 18 a triangle.
    data.reserve(mesh.triangleCount() * 18);
    ranges.clear();
    const std::size_t n = mesh.vertices.size();
    for (const std::vector<std::uint32_t>& indices : mesh.submeshes) {
        Range range;
        // Counted in vertices, as glDrawArrays expects. A submesh that yields no triangle still
        // gets a range, with count 0, so that a range's index stays equal to its submesh's.
        range.first = static_cast<GLint>(data.size() / 6);
        // One or two indices left over at the end form no triangle and are dropped.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n) {
                continue;
            }
            const Vec3& a = mesh.vertices[indices[t]];
            const Vec3& b = mesh.vertices[indices[t + 1]];
            const Vec3& c = mesh.vertices[indices[t + 2]];
            Vec3 normal = glm::cross(b - a, c - a);
            float length = glm::length(normal);
            // A triangle without area has a zero cross product; dividing by its length would put
            // NaN into the buffer, so it gets the up vector instead.
            normal = length > 0.0f ? normal / length : Vec3(0, 1, 0);
            for (const Vec3* v : {&a, &b, &c}) {
                data.insert(data.end(), {v->x, v->y, v->z, normal.x, normal.y, normal.z});
            }
        }
        // Taken from what was really appended, so skipped triangles do not count: two triangles
        // after a submesh of one give first 3, count 6.
        range.count = static_cast<GLsizei>(data.size() / 6) - range.first;
        ranges.push_back(range);
    }
    return data;
}

// Sorts the vertices by position so that those sharing a place form one run, then writes one
// common normal to the whole run. The data must be whole triangles, three vertices in a row,
// because each corner's angle is read from its two neighbours.
std::vector<float> GpuMesh::OutlineNormals(const std::vector<float>& data) {
    const std::size_t vertices = data.size() / 6;
    struct Key {
        std::uint64_t xy;
        std::uint32_t z;
        std::uint32_t vertex;
        bool SamePlace(const Key& o) const { return xy == o.xy && z == o.z; }
    };
    std::vector<Key> sorted(vertices);
    for (std::size_t v = 0; v < vertices; ++v) {
        sorted[v] = {std::uint64_t{Bits(data[v * 6])} << 32 | Bits(data[v * 6 + 1]),
                     Bits(data[v * 6 + 2]), static_cast<std::uint32_t>(v)};
    }
    // The vertex number breaks ties, which fixes the order in which a run is summed and which face
    // supplies `last`.
    std::sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
        return a.xy != b.xy ? a.xy < b.xy : a.z != b.z ? a.z < b.z : a.vertex < b.vertex;
    });
    std::vector<float> normals(vertices * 3);
    // Each run of vertices at one position: the sum of their faces' unit
    // normals, each weighted by the face's angle there (so that how a face is
    // cut into triangles does not matter).
    for (std::size_t i = 0; i < vertices;) {
        std::size_t end = i + 1;
        while (end < vertices && sorted[end].SamePlace(sorted[i])) {
            ++end;
        }
        // `last` stays the up vector only if no face in the run has a usable normal.
        Vec3 sum(0.0f), last(0.0f, 1.0f, 0.0f);
        for (std::size_t k = i; k < end; ++k) {
            const std::size_t v = sorted[k].vertex;
            const Vec3 normal(data[v * 6 + 3], data[v * 6 + 4], data[v * 6 + 5]);
            const float length = glm::length(normal);
            if (length <= 0.0f) {
                continue;
            }
            // Finds the triangle from the vertex number: vertex 7 belongs to the one starting at
            // 6, so at(0) is vertex 7, at(1) is 8 and at(2) wraps round to 6.
            const std::size_t first = v - v % 3;
            auto at = [&](std::size_t step) {
                const std::size_t w = first + (v - first + step) % 3;
                return Vec3(data[w * 6], data[w * 6 + 1], data[w * 6 + 2]);
            };
            const Vec3 a = at(1) - at(0), b = at(2) - at(0);
            const float lengths = glm::length(a) * glm::length(b);
            // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A
            // corner with a side of zero length weighs nothing. A square's corner weighs 90
            // degrees, whether one triangle fills it or two of 45 share it.
            const float angle = lengths > 0.0f
                                    ? std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f))
                                    : 0.0f;
            sum += normal / length * angle;
            last = normal / length;
        }
        const float length = glm::length(sum);
        // Opposed faces leave a sum near zero whose direction is mere rounding noise, so the last
        // usable face normal of the run, the one with the highest vertex number, stands in.
        const Vec3 normal = length > 1e-3f ? sum / length : last;
        for (std::size_t k = i; k < end; ++k) {
            std::copy_n(&normal.x, 3, &normals[sorted[k].vertex * 3]);
        }
        i = end;
    }
    return normals;
}

// Works in four steps: number the distinct positions, pair up the edges between them, join
// triangles into pieces across those edges, and take the sign of each piece's volume. The first
// failed test returns Open, the answer that permits no face to be left out.
GpuMesh::Winding GpuMesh::ClosedWinding(const std::vector<float>& data) {
    const std::size_t vertices = data.size() / 6;
    const std::size_t triangles = vertices / 3;
    if (triangles == 0) {
        return Winding::Open;
    }
    // Each vertex's position as a number, equal for equal bits.
    struct Key {
        std::uint64_t xy;
        std::uint32_t z;
        std::uint32_t vertex;
    };
    std::vector<Key> sorted(vertices);
    for (std::size_t v = 0; v < vertices; ++v) {
        sorted[v] = {std::uint64_t{Bits(data[v * 6])} << 32 | Bits(data[v * 6 + 1]),
                     Bits(data[v * 6 + 2]), static_cast<std::uint32_t>(v)};
    }
    // No tie-break is needed here: vertices at one position get the same place number in whatever
    // order they come.
    std::sort(sorted.begin(), sorted.end(),
              [](const Key& a, const Key& b) { return a.xy != b.xy ? a.xy < b.xy : a.z < b.z; });
    std::vector<std::uint32_t> place(vertices);
    std::uint32_t places = 0;
    for (std::size_t i = 0; i < vertices; ++i) {
        if (i > 0 && (sorted[i].xy != sorted[i - 1].xy || sorted[i].z != sorted[i - 1].z)) {
            ++places;
        }
        place[sorted[i].vertex] = places;
    }
    // The edges between two places, each with its direction and triangle; an
    // edge from a place to itself (a triangle squashed to a line) joins nothing.
    struct Edge {
        std::uint64_t key; // the lower place, the higher, the direction
        std::uint32_t triangle;
    };
    std::vector<Edge> edges;
    edges.reserve(vertices);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::uint32_t from = place[t * 3 + corner];
            const std::uint32_t to = place[t * 3 + (corner + 1) % 3];
            if (from != to) {
                const std::uint64_t low = std::min(from, to), high = std::max(from, to);
                // The direction sits in the lowest bit, so key >> 1 names the edge alone. Going
                // from place 2 to 5 ends the key in 5 << 1 | 0 = 10, going back in 11, with 2 <<
                // 33 above both. The higher place fills bits 1 to 32, so the lower one must stay
                // below 2^31 to fit.
                edges.push_back(
                    {low << 33 | high << 1 | (from < to ? 0u : 1u), static_cast<std::uint32_t>(t)});
            }
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.key < b.key; });
    // Pieces: triangles joined through shared edges.
    std::vector<std::uint32_t> piece(triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        piece[t] = static_cast<std::uint32_t>(t);
    }
    // Finds the triangle that stands for a piece, shortening the path as it climbs so that later
    // lookups stay quick.
    auto root = [&](std::uint32_t t) {
        while (piece[t] != t) {
            piece[t] = piece[piece[t]];
            t = piece[t];
        }
        return t;
    };
    // Each edge twice, once each way (sorted, its two directions are side by side).
    for (std::size_t i = 0; i < edges.size(); i += 2) {
        const bool pair = i + 1 < edges.size() && edges[i].key >> 1 == edges[i + 1].key >> 1 &&
                          edges[i].key != edges[i + 1].key;
        // Looking one entry past the pair catches a third triangle on the same edge. It also keeps
        // the stride of two right, as each edge that passes has exactly two entries.
        if (!pair || (i + 2 < edges.size() && edges[i + 2].key >> 1 == edges[i].key >> 1)) {
            return Winding::Open; // an open edge, one wound the same way twice, or a fin
        }
        // Both sides are taken to their roots first; linking the triangles themselves would tear
        // one of them out of its piece.
        piece[root(edges[i].triangle)] = root(edges[i + 1].triangle);
    }
    // Each piece's signed volume (six times it) and its reach, in doubles,
    // about the first vertex (the volume of a closed piece does not depend on
    // the point, its rounding does).
    std::vector<double> volume(triangles, 0.0);
    std::vector<double> extent(triangles, 0.0);
    for (std::size_t t = 0; t < triangles; ++t) {
        double p[3][3];
        for (std::size_t corner = 0; corner < 3; ++corner) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                p[corner][axis] = double{data[t * 18 + corner * 6 + axis]} - double{data[axis]};
            }
        }
        const double cross[3] = {p[1][1] * p[2][2] - p[1][2] * p[2][1],
                                 p[1][2] * p[2][0] - p[1][0] * p[2][2],
                                 p[1][0] * p[2][1] - p[1][1] * p[2][0]};
        const std::uint32_t r = root(static_cast<std::uint32_t>(t));
        // The triple product p0 · (p1 × p2) is six times the signed volume of the tetrahedron from
        // the reference point to this triangle. Summed over a closed piece it is positive when the
        // face normals made by FlatVertices point outward.
        volume[r] += p[0][0] * cross[0] + p[0][1] * cross[1] + p[0][2] * cross[2];
        for (const double* corner : p) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                extent[r] = std::max(extent[r], std::abs(corner[axis]));
            }
        }
    }
    int outward = 0, inward = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        if (root(static_cast<std::uint32_t>(t)) != t) {
            continue;
        }
        // Flat to within rounding (a closed sheet folded on itself): no side.
        const double scale = extent[t] * extent[t] * extent[t];
        // The limit grows with the cube of the reach, as volume does, so the mesh's scale does not
        // matter: a cube of side 2 measured from its corner has 48 against 8e-6. A triangle with
        // all corners in one place is joined to nothing and forms a piece of zero volume, so it
        // makes the mesh Open.
        if (std::abs(volume[t]) <= 1e-6 * scale) {
            return Winding::Open;
        }
        (volume[t] > 0 ? outward : inward) += 1;
    }
    // Mixed signs give Open, as for a hollow shell whose inner wall is wound to face the cavity.
    return inward == 0 ? Winding::Outward : outward == 0 ? Winding::Inward : Winding::Open;
}

// [SECTION] Buffers and draws

GpuMesh::GpuMesh(const Mesh& mesh)
    : sourceVertices_(mesh.vertices.size()), sourceTriangles_(mesh.triangleCount()) {
    // Also fills ranges_, which UploadData needs below.
    std::vector<float> data = FlatVertices(mesh, ranges_);
    flatVertices_ = data.size() / 6;
    outlineNormals_ = OutlineNormals(data);
    winding_ = ClosedWinding(data);
    for (std::size_t v = 0; v + 5 < data.size(); v += 6) {
        const Vec3 p(data[v], data[v + 1], data[v + 2]);
        // Starting from the first vertex keeps the origin out of the box. Mesh vertices that no
        // uploaded triangle uses do not stretch it.
        lower_ = v == 0 ? p : glm::min(lower_, p);
        upper_ = v == 0 ? p : glm::max(upper_, p);
    }
    UploadData(data, outlineNormals_);
}

// The ranges are moved in before the upload reads them. The normals are only uploaded, not kept,
// so outlineNormals() stays empty here.
GpuMesh::GpuMesh(const std::vector<float>& data, std::vector<Range> ranges,
                 const std::vector<float>& outlineNormals)
    : ranges_(std::move(ranges)) {
    UploadData(data, outlineNormals);
}

void GpuMesh::UploadData(const std::vector<float>& data, const std::vector<float>& outlineNormals) {
    std::vector<float> slots(data.size() / 6);
    for (std::size_t slot = 0; slot < ranges_.size(); ++slot) {
        const Range& range = ranges_[slot];
        // Writes without a bounds check: each range has to lie within the data's vertices.
        std::fill_n(slots.begin() + range.first, range.count, static_cast<float>(slot));
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &slotVbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // The stride is 24 bytes and the normal starts 12 bytes in, after the position.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    // Attributes 0 and 1 keep reading vbo_, because glVertexAttribPointer records the buffer bound
    // at the time of the call.
    glBindBuffer(GL_ARRAY_BUFFER, slotVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slots.size() * sizeof(float)),
                 slots.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);

    glGenVertexArrays(1, &outlineVao_);
    glGenBuffers(1, &outlineNormalVbo_);
    glBindVertexArray(outlineVao_);
    // Positions come from the same buffer, so the ranges hold for this array too. Attribute 2 is
    // not enabled here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, outlineNormalVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(outlineNormals.size() * sizeof(float)),
                 outlineNormals.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &outlineNormalVbo_);
    glDeleteVertexArrays(1, &outlineVao_);
    glDeleteBuffers(1, &slotVbo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::DrawSlots(std::size_t first, std::size_t count) const {
    if (first >= ranges_.size() || count == 0) {
        return;
    }
    // A run reaching past the end is cut off at the last slot.
    const std::size_t last = std::min(first + count, ranges_.size()) - 1;
    const GLint begin = ranges_[first].first;
    // Spans from the first slot's start to the last one's end, which relies on the ranges lying
    // back to back in slot order. With {0, 6}, {6, 0}, {6, 9}, slots 1 and 2 give begin 6 and 15 -
    // 6 = 9 vertices.
    const GLsizei vertices = ranges_[last].first + ranges_[last].count - begin;
    if (vertices > 0) {
        glDrawArrays(GL_TRIANGLES, begin, vertices);
    }
}

} // namespace ph
