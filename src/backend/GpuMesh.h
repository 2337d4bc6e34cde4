#pragma once
// A mesh uploaded for flat shading: every triangle gets its own three vertices
// carrying the triangle's face normal, submesh after submesh, so that each
// material slot is a vertex range, and consecutive slots one range. Each
// vertex also carries its slot's number (attribute 2, a float), by which the
// shaders find the slot's colour: a run of slots is one draw.
//
// Beside it, the mesh for the outline pass: the same triangles over shared
// corners (vertices at one position are one corner), each corner's normal the
// mean of its faces' normals (weighted by their angles there), so that pushed out along them the
// faces stay joined and the outline is one unbroken band. Its triangles are numbered as the flat
// ones, so a run of slots is one draw there too.

#include "platform/3d/Mesh.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace ph {

class GpuMesh {
public:
    explicit GpuMesh(const Mesh& mesh);
    struct Range {
        GLint first = 0;
        GLsizei count = 0;
    };
    // The outline mesh: corners (position and unit normal, 6 floats each) and
    // for each flat vertex its corner.
    struct Outline {
        std::vector<float> corners;
        std::vector<std::uint32_t> indices;
    };
    // Ready flat vertices (as FlatVertices makes them), slot by slot as the
    // ranges say, and their outline mesh; the counts of the source are 0.
    GpuMesh(const std::vector<float>& data, std::vector<Range> ranges, const Outline& outline);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Binds the vertex array for DrawSlot.
    void Bind() const { glBindVertexArray(vao_); }
    void DrawSlot(std::size_t slot) const { DrawSlots(slot, 1); }
    // Slots first .. first + count - 1 in one draw.
    void DrawSlots(std::size_t first, std::size_t count) const;
    // The same of the outline mesh, after BindOutline.
    void BindOutline() const { glBindVertexArray(outlineVao_); }
    void DrawOutlineSlots(std::size_t first, std::size_t count) const;
    std::size_t slotCount() const { return ranges_.size(); }
    std::size_t slotTriangles(std::size_t slot) const {
        return slot < ranges_.size() ? static_cast<std::size_t>(ranges_[slot].count) / 3 : 0;
    }

    // What the upload was made from: a mesh whose counts changed is uploaded again.
    std::size_t vertexCount() const { return sourceVertices_; }
    std::size_t triangleCount() const { return sourceTriangles_; }

    // Interleaved position and face normal (6 floats a vertex), slot by slot;
    // triangles with an index out of range are skipped.
    static std::vector<float> FlatVertices(const Mesh& mesh, std::vector<Range>& ranges);
    // The outline mesh of flat vertices. Corners are found by their
    // position's bits; one whose faces' normals cancel out (a sheet with both
    // sides) takes its last face's.
    static Outline OutlineOf(const std::vector<float>& data);

private:
    void UploadData(const std::vector<float>& data, const Outline& outline);
    // The vertices of slots first .. first + count - 1: their first and count.
    Range SlotsRange(std::size_t first, std::size_t count) const;

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint slotVbo_ = 0; // one float a vertex: its slot
    GLuint outlineVao_ = 0;
    GLuint outlineVbo_ = 0; // the corners
    GLuint outlineEbo_ = 0; // each flat vertex's corner
    std::vector<Range> ranges_;
    std::size_t sourceVertices_ = 0;
    std::size_t sourceTriangles_ = 0;
};

} // namespace ph
