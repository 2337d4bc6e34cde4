#pragma once
// The 3D pass: every enabled MeshRenderer on an active object, seen from the
// main camera, flat-shaded with each material slot in its material's colour
// (read every frame), lit by the first directional Light plus an ambient term.
// Opaque slots first, then translucent ones (alpha < 1) back to front.
// Of a closed, consistently wound mesh (GpuMesh::winding) only the faces
// turned to the camera are drawn in the opaque pass, unless the camera is in
// or next to the mesh's box; open meshes show both faces.
// Meshes are uploaded once and cached by Mesh. The consecutive opaque slots of
// a mesh are one draw (their colours in uniform arrays the vertices index by
// their slot), and so are their outlines. Once no part has moved, come or gone
// for a frame, all are drawn from one buffer in world space, and a run of
// slots spans parts.

#include "backend/gl/GlProgram.h"
#include "backend/gl/GpuMesh.h"
#include "platform/base/Math.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ph {

class Camera;
class Engine;
class Mesh;

class WorldRenderer {
public:
    WorldRenderer();

    // Clears the bound framebuffer to the camera's background (black without a
    // camera) and draws the meshes. The viewport is width × height pixels.
    // Into the area of width × height pixels whose lower-left corner is at
    // (originX, originY) of the framebuffer (only that area is cleared).
    // The same as Prepare, then Submit.
    void Draw(Engine& engine, int width, int height, int originX = 0, int originY = 0);
    // The frame's camera, light and parts with their slots' colours, planned
    // into runs; the meshes are uploaded, nothing is drawn. True when what
    // Submit would draw differs from what the last Submit drew.
    bool Prepare(Engine& engine, int width, int height);
    // Clears the area and draws what Prepare planned (then the outlines and
    // the translucent slots): passes drawing over the model come after it.
    void Submit(int originX = 0, int originY = 0);

    // The view-projection matrix of the last Draw (identity without a camera).
    const Mat4& viewProjection() const { return viewProjection_; }
    std::size_t cachedMeshCount() const { return meshes_.size(); }
    // Triangles drawn in the last Draw.
    std::size_t trianglesDrawn() const { return trianglesDrawn_; }
    // Draw calls of the last Draw, outlines included.
    std::size_t drawCalls() const { return drawCalls_; }

    static constexpr float kAmbient = 0.55f; // share of a colour shown in the shade
    // Part outlines: width in world units per unit of distance from the camera
    // (about 2 pixels on a 960-pixel-high screen), and their colour.
    static constexpr float kOutlineWidth = 0.0035f;
    static constexpr Color kOutlineColor{0.13f, 0.12f, 0.16f, 1};

    // Most consecutive slots of a mesh drawn in one call (the length of the
    // shader's colour arrays).
    static constexpr std::size_t kRunSlots = 64;

    // Consecutive material slots of a mesh drawn in one call.
    struct SlotDraw {
        const GpuMesh* mesh;
        std::size_t slot;       // the first
        std::size_t slots;      // how many
        std::size_t values;     // the first slot's colour and lighting in the kept arrays
        std::size_t unlitSlots; // of them unlit
        Mat4 model;
        glm::mat3 normalMatrix;
        float depth; // distance from the camera, for translucent sorting
        // How the slots' triangles close as drawn (after the model matrix):
        // 1 outward, -1 inward, 0 open or not to be culled (both faces drawn).
        int facing = 0;
    };

private:
    struct CachedMesh {
        std::weak_ptr<Mesh> source;
        std::unique_ptr<GpuMesh> gpu;
        std::uint64_t upload; // its number among all uploads
    };
    // A renderer drawn this frame: its slots are values .. values + the
    // mesh's slot count - 1 of the kept arrays.
    struct Part {
        const Mesh* mesh;
        const GpuMesh* gpu;
        Mat4 model;
        glm::mat3 normalMatrix;
        float depth;
        std::size_t values;
    };
    // What the batch is built from: the upload and the placement of each part.
    struct PartKey {
        std::uint64_t upload;
        Mat4 model;
        bool operator==(const PartKey&) const = default;
    };
    // What a frame shows: Submit keeps it, Prepare compares the next with it.
    struct Look {
        Color background{0, 0, 0, 1};
        int width = 0, height = 0;
        bool camera = false;
        Mat4 viewProjection{1.0f};
        Vec3 cameraPosition{0.0f}, toLight{0.0f}, lightColor{0.0f};
        std::vector<PartKey> keys;
        std::vector<Vec4> colors;
        std::vector<GLint> unlit;
    };
    bool SameAsDrawn() const;
    const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh, std::uint64_t& upload);
    void DropExpired();
    void AddRuns(const GpuMesh* mesh, std::size_t first, std::size_t count, const Mat4& model,
                 const glm::mat3& normalMatrix, const std::vector<int>& facing);
    void BuildBatch();
    // The steps of Draw after the clear, in order (the outlines between the
    // opaque and the translucent runs).
    void CollectParts(Engine& engine, const Vec3& cameraPosition, float nearPlane);
    void PlanRuns();
    void UseWorldProgram(const Vec3& toLight, const Vec3& lightColor);
    void DrawRuns(const std::vector<SlotDraw>& draws);
    void DrawTranslucent();

    GlProgram program_;
    GlProgram outline_; // the dark back faces round each lit part
    std::unordered_map<const Mesh*, CachedMesh> meshes_;
    std::vector<SlotDraw> opaque_; // reused from frame to frame
    std::vector<SlotDraw> translucent_;
    // Every drawn slot's colour and whether it is unlit, renderer by renderer.
    std::vector<Vec4> slotColors_;
    std::vector<GLint> slotUnlit_;
    std::vector<float> slotDepth_; // its part's distance from the camera
    // Its part's SlotDraw::facing drawn with its model matrix, and in the
    // batch (where a mirrored part is wound back).
    std::vector<int> slotFacing_;
    std::vector<int> slotBatchFacing_;
    // The batch's slots of parts whose mesh changed since its upload (drawn
    // with both faces: the upload's check was not of them).
    std::vector<bool> batchOpen_;
    std::vector<Part> parts_;
    std::vector<PartKey> keys_;      // this frame's
    std::vector<PartKey> lastKeys_;  // the last frame's
    std::vector<PartKey> batchKeys_; // the batch's
    std::unique_ptr<GpuMesh> batch_; // every part in world space, or none
    std::uint64_t uploads_ = 0;
    Mat4 viewProjection_{1.0f};
    Look look_;  // this frame's (its parts' keys are lastKeys_)
    Look drawn_; // the last Submit's
    bool drawnAny_ = false;
    std::size_t trianglesDrawn_ = 0;
    std::size_t drawCalls_ = 0;
    long frames_ = 0;
};

} // namespace ph
