#pragma once
// A mesh uploaded for flat shading: every triangle gets its own three vertices
// carrying the triangle's face normal, submesh after submesh, so that each
// material slot is a vertex range, and consecutive slots one range. Each
// vertex also carries its slot's number (attribute 2, a float), by which the
// shaders find the slot's colour: a run of slots is one draw.
//
// Beside it, the same vertices for the outline pass with other normals: at
// each position the mean of the normals of the faces that meet there
// (weighted by their angles there), so that pushed out along them the faces
// stay joined and the outline is one unbroken band. A run of slots is one
// draw there too.
//
// At upload the mesh is also checked for being closed and wound one way: such
// a mesh's faces turned from the camera are hidden behind the others (seen
// from outside), so they need not be drawn.

#include "platform/3d/Mesh.h"

#include <epoxy/gl.h>

#include <vector>

namespace ph {

class GpuMesh {
public:
    explicit GpuMesh(const Mesh& mesh);
    struct Range {
        GLint first = 0;
        GLsizei count = 0;
    };
    // Ready flat vertices (as FlatVertices makes them), slot by slot as the
    // ranges say, and their outline normals (as OutlineNormals makes them);
    // the counts of the source are 0.
    GpuMesh(const std::vector<float>& data, std::vector<Range> ranges,
            const std::vector<float>& outlineNormals);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Binds the vertex array for DrawSlot.
    void Bind() const { glBindVertexArray(vao_); }
    void DrawSlot(std::size_t slot) const { DrawSlots(slot, 1); }
    // Slots first .. first + count - 1 in one draw.
    void DrawSlots(std::size_t first, std::size_t count) const;
    // Binds the vertex array with the outline normals, for DrawSlots.
    void BindOutline() const { glBindVertexArray(outlineVao_); }
    std::size_t slotCount() const { return ranges_.size(); }
    std::size_t slotTriangles(std::size_t slot) const {
        return slot < ranges_.size() ? static_cast<std::size_t>(ranges_[slot].count) / 3 : 0;
    }

    // What the upload was made from: a mesh whose counts changed is uploaded again.
    std::size_t vertexCount() const { return sourceVertices_; }
    std::size_t triangleCount() const { return sourceTriangles_; }
    // How the uploaded triangles close round a volume, and the box round them
    // (both from a Mesh's upload; Open and an empty box for ready data).
    enum class Winding {
        Open,    // some edge is not shared by exactly two triangles wound against each other
        Outward, // closed, and the face normals point out of every piece
        Inward,  // closed, and the face normals point into every piece
    };
    Winding winding() const { return winding_; }
    Vec3 lower() const { return lower_; }
    Vec3 upper() const { return upper_; }
    // The outline normals uploaded from a Mesh, kept for building batches
    // from until DropOutlineNormals (none for one made of ready data).
    const std::vector<float>& outlineNormals() const { return outlineNormals_; }
    // Lets the kept outline normals go (a batch built of them holds its own);
    // OutlineNormals(FlatVertices(mesh)) makes them again.
    void DropOutlineNormals() { outlineNormals_ = std::vector<float>(); }
    // The flat vertices uploaded from a Mesh (0 for ready data).
    std::size_t flatVertexCount() const { return flatVertices_; }

    // Interleaved position and face normal (6 floats a vertex), slot by slot;
    // triangles with an index out of range are skipped.
    static std::vector<float> FlatVertices(const Mesh& mesh, std::vector<Range>& ranges);
    // The outline normals of flat vertices: 3 floats a vertex, of unit
    // length. Vertices are at one position when their positions' bits are
    // equal; where the faces' normals cancel out (a sheet with both sides),
    // a vertex keeps one of them.
    static std::vector<float> OutlineNormals(const std::vector<float>& data);
    // Whether flat vertices close round a volume: every edge between two
    // positions (equal when their bits are) is met by exactly two
    // triangles, once in each direction. Then each piece of triangles joined
    // by edges is wound one way, and its signed volume says which; pieces
    // that disagree, or enclose nothing, make the whole Open.
    static Winding ClosedWinding(const std::vector<float>& data);

private:
    void UploadData(const std::vector<float>& data, const std::vector<float>& outlineNormals);

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint slotVbo_ = 0;    // one float a vertex: its slot
    GLuint outlineVao_ = 0; // the positions of vbo_ with the outline normals
    GLuint outlineNormalVbo_ = 0;
    std::vector<Range> ranges_;
    std::vector<float> outlineNormals_;
    Winding winding_ = Winding::Open;
    Vec3 lower_{0.0f}, upper_{0.0f};
    std::size_t sourceVertices_ = 0;
    std::size_t sourceTriangles_ = 0;
    std::size_t flatVertices_ = 0;
};

} // namespace ph
