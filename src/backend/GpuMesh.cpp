/*
 * Turns an indexed mesh into unshared, flat-shaded vertices on the GPU and draws runs of its
 * material slots. FlatVertices builds the vertex data and one range per submesh, UploadData copies
 * both into buffers recorded in a vertex array, and DrawSlots turns a run of slots into one draw
 * call. This relies on the ranges lying one after another without gaps, and every step but
 * FlatVertices needs a current GL context.
 */
#include "backend/GpuMesh.h"

#include <algorithm>
#include <utility>

namespace ph {

std::vector<float> GpuMesh::FlatVertices(const Mesh& mesh, std::vector<Range>& ranges) {
    std::vector<float> data;
    // 18 floats a triangle: three vertices of position and normal, 6 floats each.
    data.reserve(mesh.triangleCount() * 18);
    ranges.clear();
    const std::size_t n = mesh.vertices.size();
    for (const std::vector<std::uint32_t>& indices : mesh.submeshes) {
        Range range;
        range.first = static_cast<GLint>(data.size() / 6);
        // One or two indices left over at the end of a submesh are ignored.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n) {
                continue;
            }
            const Vec3& a = mesh.vertices[indices[t]];
            const Vec3& b = mesh.vertices[indices[t + 1]];
            const Vec3& c = mesh.vertices[indices[t + 2]];
            Vec3 normal = glm::cross(b - a, c - a);
            float length = glm::length(normal);
            // A triangle without area has no normal to scale; it gets straight up instead of a
            // division by zero.
            normal = length > 0.0f ? normal / length : Vec3(0, 1, 0);
            for (const Vec3* v : {&a, &b, &c}) {
                data.insert(data.end(), {v->x, v->y, v->z, normal.x, normal.y, normal.z});
            }
        }
        // An empty submesh still gets a range, with count 0, so that range numbers stay equal to
        // slot numbers. Submeshes of 2 and 1 triangles give first 0, count 6 and first 6, count 3.
        range.count = static_cast<GLsizei>(data.size() / 6) - range.first;
        ranges.push_back(range);
    }
    return data;
}

GpuMesh::GpuMesh(const Mesh& mesh)
    : sourceVertices_(mesh.vertices.size()), sourceTriangles_(mesh.triangleCount()) {
    // FlatVertices fills ranges_ while the argument is evaluated, before UploadData reads it.
    UploadData(FlatVertices(mesh, ranges_));
}

GpuMesh::GpuMesh(const std::vector<float>& data, std::vector<Range> ranges)
    : ranges_(std::move(ranges)) {
    UploadData(data);
}

void GpuMesh::UploadData(const std::vector<float>& data) {
    std::vector<float> slots(data.size() / 6);
    for (std::size_t slot = 0; slot < ranges_.size(); ++slot) {
        const Range& range = ranges_[slot];
        // Ranges must lie inside the data, or this writes past the end. Counts 6 and 3 give six
        // 0s, then three 1s.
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
    // Attributes 0 and 1 keep reading vbo_: glVertexAttribPointer records the buffer bound at the
    // time of its call.
    glBindBuffer(GL_ARRAY_BUFFER, slotVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slots.size() * sizeof(float)),
                 slots.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &slotVbo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::DrawSlots(std::size_t first, std::size_t count) const {
    if (first >= ranges_.size() || count == 0) {
        return;
    }
    // A run past the last slot is cut short: with two slots of 6 and 3 vertices, first 0 and count
    // 5 end at slot 1 and draw 9 vertices.
    const std::size_t last = std::min(first + count, ranges_.size()) - 1;
    const GLint begin = ranges_[first].first;
    const GLsizei vertices = ranges_[last].first + ranges_[last].count - begin;
    if (vertices > 0) {
        glDrawArrays(GL_TRIANGLES, begin, vertices);
    }
}

} // namespace ph
