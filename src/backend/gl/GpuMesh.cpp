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
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

// [SECTION] Vertex data: flat triangles and outline normals

std::vector<float> GpuMesh::FlatVertices(const Mesh& mesh, std::vector<Range>& ranges) {
    std::vector<float> data;
    data.reserve(mesh.triangleCount() * 18);
    ranges.clear();
    const std::size_t n = mesh.vertices.size();
    for (const std::vector<std::uint32_t>& indices : mesh.submeshes) {
        Range range;
        range.first = static_cast<GLint>(data.size() / 6);
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n) {
                continue;
            }
            const Vec3& a = mesh.vertices[indices[t]];
            const Vec3& b = mesh.vertices[indices[t + 1]];
            const Vec3& c = mesh.vertices[indices[t + 2]];
            Vec3 normal = glm::cross(b - a, c - a);
            float length = glm::length(normal);
            normal = length > 0.0f ? normal / length : Vec3(0, 1, 0);
            for (const Vec3* v : {&a, &b, &c}) {
                data.insert(data.end(), {v->x, v->y, v->z, normal.x, normal.y, normal.z});
            }
        }
        range.count = static_cast<GLsizei>(data.size() / 6) - range.first;
        ranges.push_back(range);
    }
    return data;
}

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
        Vec3 sum(0.0f), last(0.0f, 1.0f, 0.0f);
        for (std::size_t k = i; k < end; ++k) {
            const std::size_t v = sorted[k].vertex;
            const Vec3 normal(data[v * 6 + 3], data[v * 6 + 4], data[v * 6 + 5]);
            const float length = glm::length(normal);
            if (length <= 0.0f) {
                continue;
            }
            const std::size_t first = v - v % 3;
            auto at = [&](std::size_t step) {
                const std::size_t w = first + (v - first + step) % 3;
                return Vec3(data[w * 6], data[w * 6 + 1], data[w * 6 + 2]);
            };
            const Vec3 a = at(1) - at(0), b = at(2) - at(0);
            const float lengths = glm::length(a) * glm::length(b);
            const float angle = lengths > 0.0f
                                    ? std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f))
                                    : 0.0f;
            sum += normal / length * angle;
            last = normal / length;
        }
        const float length = glm::length(sum);
        const Vec3 normal = length > 1e-3f ? sum / length : last;
        for (std::size_t k = i; k < end; ++k) {
            std::copy_n(&normal.x, 3, &normals[sorted[k].vertex * 3]);
        }
        i = end;
    }
    return normals;
}

// [SECTION] Buffers and draws

GpuMesh::GpuMesh(const Mesh& mesh)
    : sourceVertices_(mesh.vertices.size()), sourceTriangles_(mesh.triangleCount()) {
    std::vector<float> data = FlatVertices(mesh, ranges_);
    outlineNormals_ = OutlineNormals(data);
    UploadData(data, outlineNormals_);
}

GpuMesh::GpuMesh(const std::vector<float>& data, std::vector<Range> ranges,
                 const std::vector<float>& outlineNormals)
    : ranges_(std::move(ranges)) {
    UploadData(data, outlineNormals);
}

void GpuMesh::UploadData(const std::vector<float>& data, const std::vector<float>& outlineNormals) {
    std::vector<float> slots(data.size() / 6);
    for (std::size_t slot = 0; slot < ranges_.size(); ++slot) {
        const Range& range = ranges_[slot];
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
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, slotVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slots.size() * sizeof(float)),
                 slots.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);

    glGenVertexArrays(1, &outlineVao_);
    glGenBuffers(1, &outlineNormalVbo_);
    glBindVertexArray(outlineVao_);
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
    const std::size_t last = std::min(first + count, ranges_.size()) - 1;
    const GLint begin = ranges_[first].first;
    const GLsizei vertices = ranges_[last].first + ranges_[last].count - begin;
    if (vertices > 0) {
        glDrawArrays(GL_TRIANGLES, begin, vertices);
    }
}

} // namespace ph
