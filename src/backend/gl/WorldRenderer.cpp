#include "backend/gl/WorldRenderer.h"

#include "platform/3d/Camera.h"
#include "platform/3d/Light.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace ph {

namespace {

// [SECTION] Shaders

// Each vertex finds its slot's colour (and whether the slot is lit) in the
// arrays of the run being drawn, which starts at slot uSlotBase. The three
// vertices of a triangle carry its face normal, so the light is the same all
// over the triangle: it is worked out here, once a vertex, and the fragments
// take the colour as it stands.
const char* kVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uSlotColor[RUN_SLOTS];
uniform int uSlotUnlit[RUN_SLOTS];
uniform int uSlotBase;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
flat out vec4 vColor;
void main() {
    int slot = clamp(int(aSlot + 0.5) - uSlotBase, 0, RUN_SLOTS - 1);
    vec4 color = uSlotColor[slot];
    if (uSlotUnlit[slot] == 0) {
        // Soft light: wrapped round the shape, so that faces turned part way
        // from the light still differ from each other, with a little more
        // sky from above than from below. Head-on: the colour itself; turned
        // away: the ambient share.
        vec3 n = normalize(uNormalMatrix * aNormal);
        float wrapped = 0.5 * dot(n, uToLight) + 0.5;
        float diffuse = wrapped * wrapped;
        float ambient = uAmbient * (1.0 + 0.12 * n.y);
        color.rgb *= min(vec3(ambient) + (1.0 - uAmbient) * diffuse * uLightColor, vec3(1.0));
    }
    vColor = color;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char* kFragment = R"(flat in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// The outline: the back faces of a part, pushed out along its outline normals
// (which keep the faces joined) by a width that grows with the distance (so it
// is about as thick everywhere on screen), drawn dark. They show round the
// part's silhouette and where one part goes into another.
const char* kOutlineVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec3 uCamera;
uniform float uWidth;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    world.xyz += n * uWidth * length(uCamera - world.xyz);
    gl_Position = uViewProjection * world;
}
)";

const char* kOutlineFragment = R"(uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor;
}
)";

// The vertex shader with its run length in place.
std::string WorldVertex() {
    std::string source = kVertex;
    const std::string name = "RUN_SLOTS";
    const std::string value = std::to_string(WorldRenderer::kRunSlots);
    for (std::size_t at = source.find(name); at != std::string::npos;
         at = source.find(name, at + value.size())) {
        source.replace(at, name.size(), value);
    }
    return source;
}

// [SECTION] Frame helpers: the cleared area, the light, the outlines

using SlotDraw = WorldRenderer::SlotDraw;

// Whether a point is in the box (lower, upper) placed by the model matrix,
// or within `reach` of it.
bool NearBox(const Mat4& model, const Vec3& lower, const Vec3& upper, const Vec3& point,
             float reach) {
    Vec3 low(0.0f), high(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local((corner & 1) ? upper.x : lower.x, (corner & 2) ? upper.y : lower.y,
                         (corner & 4) ? upper.z : lower.z);
        const Vec3 world(model * Vec4(local, 1.0f));
        low = corner == 0 ? world : glm::min(low, world);
        high = corner == 0 ? world : glm::max(high, world);
    }
    return glm::all(glm::greaterThanEqual(point, low - reach)) &&
           glm::all(glm::lessThanEqual(point, high + reach));
}

// Clears the area (colour, depth to the far plane, stencil) and makes it the viewport.
void ClearArea(Color background, int width, int height, int originX, int originY) {
    glViewport(originX, originY, width, height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    // The depth clears to its default, 1.0 (the far plane).
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(originX, originY, std::max(width, 0), std::max(height, 0));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

struct SceneLight {
    Vec3 toLight; // towards the light
    Vec3 color;   // times its intensity
};

// The first enabled directional light; without one, white light towards
// (0.3, 1, -0.5).
SceneLight FirstDirectionalLight(Engine& engine) {
    SceneLight found{glm::normalize(Vec3(0.3f, 1.0f, -0.5f)), Vec3(1.0f)};
    bool lit = false;
    engine.ForEachComponent<Light>([&](Light* light) {
        if (!lit && light->enabled && light->type == LightType::Directional) {
            found.toLight = -light->direction();
            found.color = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
            lit = true;
        }
    });
    return found;
}

// The outlines of the lit slots of the opaque runs: one draw for each stretch
// of consecutive lit slots.
void DrawOutlines(GlProgram& outline, const Mat4& viewProjection,
                  const std::vector<SlotDraw>& opaque, const std::vector<GLint>& unlit,
                  const Vec3& camera, std::size_t& drawCalls) {
    outline.Use();
    glUniformMatrix4fv(outline.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(outline.Uniform("uCamera"), 1, glm::value_ptr(camera));
    glUniform1f(outline.Uniform("uWidth"), WorldRenderer::kOutlineWidth);
    glUniform4f(outline.Uniform("uColor"), WorldRenderer::kOutlineColor.r,
                WorldRenderer::kOutlineColor.g, WorldRenderer::kOutlineColor.b, 1);
    GLint modelLocation = outline.Uniform("uModel");
    GLint normalLocation = outline.Uniform("uNormalMatrix");
    glEnable(GL_CULL_FACE);
    const GpuMesh* bound = nullptr;
    const Mat4* lastModel = nullptr;
    for (const SlotDraw& d : opaque) {
        if (d.unlitSlots == d.slots) {
            continue;
        }
        if (d.mesh != bound) {
            d.mesh->BindOutline();
            bound = d.mesh;
        }
        if (!lastModel || *lastModel != d.model) {
            // Imported models wind their outward faces clockwise as the view
            // sees them (the model's frame is mirrored into the engine's); a
            // part mirrored once more winds them the other way. Only the faces
            // turned from the camera are kept.
            glCullFace(glm::determinant(glm::mat3(d.model)) < 0 ? GL_FRONT : GL_BACK);
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(normalLocation, 1, GL_FALSE, glm::value_ptr(d.normalMatrix));
            lastModel = &d.model;
        }
        for (std::size_t i = 0; i < d.slots;) {
            if (unlit[d.values + i] != 0) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < d.slots && unlit[d.values + end] == 0) {
                ++end;
            }
            d.mesh->DrawSlots(d.slot + i, end - i);
            ++drawCalls;
            i = end;
        }
    }
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
}

} // namespace

// [SECTION] Mesh cache

WorldRenderer::WorldRenderer()
    : program_("world", WorldVertex().c_str(), kFragment),
      outline_("outline", kOutlineVertex, kOutlineFragment) {}

const GpuMesh* WorldRenderer::Upload(const std::shared_ptr<Mesh>& mesh, std::uint64_t& upload) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        CachedMesh& cached = it->second;
        bool same = !cached.source.expired() && cached.source.lock() == mesh &&
                    cached.gpu->vertexCount() == mesh->vertices.size() &&
                    cached.gpu->triangleCount() == mesh->triangleCount() &&
                    cached.gpu->slotCount() == mesh->submeshes.size();
        if (same) {
            upload = cached.upload;
            return cached.gpu.get();
        }
        meshes_.erase(it);
    }
    CachedMesh cached{mesh, std::make_unique<GpuMesh>(*mesh), ++uploads_};
    upload = cached.upload;
    const GpuMesh* gpu = cached.gpu.get();
    meshes_.emplace(mesh.get(), std::move(cached));
    return gpu;
}

void WorldRenderer::DropExpired() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        it = it->second.source.expired() ? meshes_.erase(it) : std::next(it);
    }
}

// [SECTION] Runs and the batch

// Opaque slots in runs of consecutive ones (one draw each); a translucent slot
// alone, to be sorted; an invisible one not at all. Slots first .. first +
// count - 1 of the kept arrays are the mesh's slots 0 .. count - 1.
void WorldRenderer::AddRuns(const GpuMesh* mesh, std::size_t first, std::size_t count,
                            const Mat4& model, const glm::mat3& normalMatrix,
                            const std::vector<int>& facing) {
    SlotDraw run{mesh, 0, 0, 0, 0, model, normalMatrix, 0.0f, 0};
    auto closeRun = [&] {
        if (run.slots > 0) {
            opaque_.push_back(run);
        }
        run.slots = 0;
        run.unlitSlots = 0;
    };
    for (std::size_t slot = 0; slot < count; ++slot) {
        const std::size_t at = first + slot;
        const float alpha = slotColors_[at].a;
        if (alpha <= 0.0f || alpha < 1.0f || run.slots == kRunSlots ||
            (run.slots > 0 && facing[at] != run.facing)) {
            closeRun();
        }
        if (alpha <= 0.0f) {
            continue;
        }
        if (alpha < 1.0f) {
            // Both faces: the far ones show through the near ones.
            translucent_.push_back(SlotDraw{mesh, slot, 1, at,
                                            static_cast<std::size_t>(slotUnlit_[at]), model,
                                            normalMatrix, slotDepth_[at], 0});
            continue;
        }
        if (run.slots == 0) {
            run.slot = slot;
            run.values = at;
            run.facing = facing[at];
        }
        ++run.slots;
        run.unlitSlots += static_cast<std::size_t>(slotUnlit_[at]);
    }
    closeRun();
}

// Every part's flat vertices in world space, one after another, so that the
// batch's slot numbers are those of the kept arrays. The normals go through
// each part's normal matrix as the shaders would take them; a mirrored part's
// triangles are wound the other way, so that one face culling serves all.
void WorldRenderer::BuildBatch() {
    std::vector<float> data;
    std::vector<GpuMesh::Range> ranges;
    std::vector<GpuMesh::Range> partRanges;
    std::vector<float> outlineNormals;
    batchOpen_.assign(slotColors_.size(), false);
    std::size_t triangles = 0;
    for (const Part& part : parts_) {
        triangles += part.mesh->triangleCount();
    }
    data.reserve(triangles * 18);
    outlineNormals.reserve(triangles * 9);
    ranges.reserve(slotColors_.size());
    for (const Part& part : parts_) {
        std::vector<float> local = GpuMesh::FlatVertices(*part.mesh, partRanges);
        // The part's own outline normals, so that it is outlined as when drawn
        // alone: those of its upload, or made again the same way once a
        // batch before this one let them go.
        std::vector<float> ownNormals;
        const std::vector<float>* partNormals = &part.gpu->outlineNormals();
        if (part.gpu->flatVertexCount() * 6 != local.size()) {
            ownNormals = GpuMesh::OutlineNormals(local);
            partNormals = &ownNormals;
            // Its mesh has changed since the upload, and so has the upload's
            // closure check of these triangles: both faces.
            std::fill_n(batchOpen_.begin() + static_cast<std::ptrdiff_t>(part.values),
                        part.gpu->slotCount(), true);
        } else if (partNormals->size() * 2 != local.size()) {
            ownNormals = GpuMesh::OutlineNormals(local);
            partNormals = &ownNormals;
        }
        const bool mirrored = glm::determinant(glm::mat3(part.model)) < 0;
        const GLint base = static_cast<GLint>(data.size() / 6);
        for (std::size_t v = 0; v + 17 < local.size(); v += 18) {
            for (std::size_t corner : {0, 1, 2}) {
                const std::size_t from = v + 6 * (mirrored && corner > 0 ? 3 - corner : corner);
                Vec3 position =
                    Vec3(part.model * Vec4(local[from], local[from + 1], local[from + 2], 1.0f));
                Vec3 normal =
                    part.normalMatrix * Vec3(local[from + 3], local[from + 4], local[from + 5]);
                data.insert(data.end(),
                            {position.x, position.y, position.z, normal.x, normal.y, normal.z});
                const float* at = &(*partNormals)[from / 6 * 3];
                const Vec3 outward = part.normalMatrix * Vec3(at[0], at[1], at[2]);
                outlineNormals.insert(outlineNormals.end(), {outward.x, outward.y, outward.z});
            }
        }
        for (GpuMesh::Range range : partRanges) {
            range.first += base;
            ranges.push_back(range);
        }
    }
    batch_ = std::make_unique<GpuMesh>(data, std::move(ranges), outlineNormals);
    // The batch holds them now (a megabyte on the large screens).
    for (const Part& part : parts_) {
        if (auto it = meshes_.find(part.mesh); it != meshes_.end()) {
            it->second.gpu->DropOutlineNormals();
        }
    }
}

// [SECTION] The frame: clear, camera, parts, runs, outlines

void WorldRenderer::Draw(Engine& engine, int width, int height, int originX, int originY) {
    Prepare(engine, width, height);
    Submit(originX, originY);
}

bool WorldRenderer::Prepare(Engine& engine, int width, int height) {
    if (++frames_ % 120 == 0) {
        DropExpired();
    }
    Camera* camera = Camera::Main(engine);
    look_.background = camera ? camera->backgroundColor : Color::Black();
    look_.width = width;
    look_.height = height;
    look_.camera = camera && width >= 1 && height >= 1;
    viewProjection_ = Mat4(1.0f);
    if (!look_.camera) {
        opaque_.clear();
        translucent_.clear();
        return !SameAsDrawn();
    }
    viewProjection_ =
        camera->ProjectionMatrix(static_cast<float>(width) / height) * camera->ViewMatrix();
    look_.viewProjection = viewProjection_;
    look_.cameraPosition = camera->object().transform.position();
    const SceneLight light = FirstDirectionalLight(engine);
    look_.toLight = light.toLight;
    look_.lightColor = light.color;
    CollectParts(engine, look_.cameraPosition, camera->nearClipPlane);
    PlanRuns();
    return !SameAsDrawn();
}

// Compares the parts by their keys and the slots by their colours and
// lighting, which together are all the runs draw from.
bool WorldRenderer::SameAsDrawn() const {
    const Look& a = look_;
    const Look& b = drawn_;
    if (!drawnAny_ || !ColorExactlyEqual(a.background, b.background) || a.width != b.width ||
        a.height != b.height || a.camera != b.camera) {
        return false;
    }
    if (!a.camera) {
        return true;
    }
    return a.viewProjection == b.viewProjection && a.cameraPosition == b.cameraPosition &&
           a.toLight == b.toLight && a.lightColor == b.lightColor && lastKeys_ == b.keys &&
           slotColors_ == b.colors && slotUnlit_ == b.unlit;
}

void WorldRenderer::Submit(int originX, int originY) {
    trianglesDrawn_ = 0;
    drawCalls_ = 0;
    drawn_.background = look_.background;
    drawn_.width = look_.width;
    drawn_.height = look_.height;
    drawn_.camera = look_.camera;
    drawn_.viewProjection = look_.viewProjection;
    drawn_.cameraPosition = look_.cameraPosition;
    drawn_.toLight = look_.toLight;
    drawn_.lightColor = look_.lightColor;
    drawn_.keys = lastKeys_;
    drawn_.colors = slotColors_;
    drawn_.unlit = slotUnlit_;
    drawnAny_ = true;
    ClearArea(look_.background, look_.width, look_.height, originX, originY);
    if (!look_.camera) {
        return;
    }
    UseWorldProgram(look_.toLight, look_.lightColor);
    DrawRuns(opaque_);
    DrawOutlines(outline_, viewProjection_, opaque_, slotUnlit_, look_.cameraPosition, drawCalls_);
    DrawTranslucent();
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

// Every enabled renderer with a mesh: its upload, placement and distance, and
// its slots' colours and lighting in the kept arrays the runs point into.
void WorldRenderer::CollectParts(Engine& engine, const Vec3& cameraPosition, float nearPlane) {
    slotColors_.clear();
    slotUnlit_.clear();
    slotDepth_.clear();
    slotFacing_.clear();
    slotBatchFacing_.clear();
    // The near plane's corners are within this of the camera (for fields of
    // view and aspect ratios well past those used).
    const float reach = 3.0f * std::max(nearPlane, 0.0f);
    parts_.clear();
    keys_.clear();
    engine.ForEachComponent<MeshRenderer>([&](MeshRenderer* renderer) {
        if (!renderer->enabled || !renderer->mesh || renderer->mesh->submeshes.empty()) {
            return;
        }
        std::uint64_t upload = 0;
        const GpuMesh* gpu = Upload(renderer->mesh, upload);
        const Transform& transform = renderer->object().transform;
        Part part{renderer->mesh.get(), gpu,  transform.LocalToWorld(),
                  glm::mat3(1.0f),      0.0f, slotColors_.size()};
        part.normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
        part.depth = glm::length(transform.position() - cameraPosition);
        const bool mirrored = glm::determinant(glm::mat3(part.model)) < 0;
        int facing = gpu->winding() == GpuMesh::Winding::Outward  ? 1
                     : gpu->winding() == GpuMesh::Winding::Inward ? -1
                                                                  : 0;
        if (facing != 0 && NearBox(part.model, gpu->lower(), gpu->upper(), cameraPosition, reach)) {
            facing = 0; // seen from inside, or cut by the near plane: both faces
        }
        for (std::size_t slot = 0; slot < gpu->slotCount(); ++slot) {
            // A slot without its own material shows the last one (white for none).
            Color color = Color::White();
            bool unlit = false;
            if (!renderer->materials.empty()) {
                const Material& m =
                    renderer->materials[std::min(slot, renderer->materials.size() - 1)];
                color = m.color;
                unlit = m.shader == "Unlit";
            }
            slotColors_.emplace_back(color.r, color.g, color.b, color.a);
            slotUnlit_.push_back(unlit ? 1 : 0);
            slotDepth_.push_back(part.depth);
            slotFacing_.push_back(mirrored ? -facing : facing);
            slotBatchFacing_.push_back(facing);
        }
        parts_.push_back(part);
        keys_.push_back(PartKey{upload, part.model});
    });
}

// Parts that stayed where they were since the last frame are drawn from one
// buffer of them all in world space (built once, again when a part moves,
// comes or goes): a run of slots then spans parts. Parts that move from frame
// to frame (an animation) are drawn one by one. Translucent slots are sorted
// back to front.
void WorldRenderer::PlanRuns() {
    opaque_.clear();
    translucent_.clear();
    bool batched = batch_ && keys_ == batchKeys_;
    if (!batched && !keys_.empty() && keys_ == lastKeys_) {
        BuildBatch();
        batchKeys_ = keys_;
        batched = true;
    }
    lastKeys_.swap(keys_);
    if (batched) {
        for (std::size_t at = 0; at < slotBatchFacing_.size(); ++at) {
            slotBatchFacing_[at] = batchOpen_[at] ? 0 : slotBatchFacing_[at];
        }
        AddRuns(batch_.get(), 0, slotColors_.size(), Mat4(1.0f), glm::mat3(1.0f), slotBatchFacing_);
    } else {
        // A batch of what was is not kept: another screen may have no parts.
        batch_.reset();
        batchKeys_.clear();
        for (const Part& part : parts_) {
            AddRuns(part.gpu, part.values, part.gpu->slotCount(), part.model, part.normalMatrix,
                    slotFacing_);
        }
    }
    std::sort(translucent_.begin(), translucent_.end(),
              [](const SlotDraw& a, const SlotDraw& b) { return a.depth > b.depth; });
}

// The world program with this frame's camera and light, depth-tested, opaque.
void WorldRenderer::UseWorldProgram(const Vec3& toLight, const Vec3& lightColor) {
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection_));
    glUniform3fv(program_.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(program_.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform1f(program_.Uniform("uAmbient"), kAmbient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// The runs with the world program, setting only the uniforms that change from
// one run to the next.
void WorldRenderer::DrawRuns(const std::vector<SlotDraw>& draws) {
    GLint modelLocation = program_.Uniform("uModel");
    GLint normalLocation = program_.Uniform("uNormalMatrix");
    GLint colorsLocation = program_.Uniform("uSlotColor");
    GLint unlitLocation = program_.Uniform("uSlotUnlit");
    GLint baseLocation = program_.Uniform("uSlotBase");
    const GpuMesh* bound = nullptr;
    const Mat4* lastModel = nullptr;
    std::size_t lastValues = static_cast<std::size_t>(-1);
    std::size_t lastCount = 0;
    GLint lastBase = -1;
    // A triangle whose face normal points away from the viewer is wound
    // counter-clockwise on the screen when the view keeps the world's
    // handedness (the engine's left-handed view and projection do): those
    // are the front faces to cull of an outward-wound mesh.
    const int view = glm::determinant(viewProjection_) > 0 ? 1 : -1;
    int lastFacing = 2; // none yet
    for (const SlotDraw& d : draws) {
        if (d.facing != lastFacing) {
            if (d.facing == 0) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(d.facing * view > 0 ? GL_FRONT : GL_BACK);
            }
            lastFacing = d.facing;
        }
        if (d.mesh != bound) {
            d.mesh->Bind();
            bound = d.mesh;
        }
        if (!lastModel || *lastModel != d.model) {
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(normalLocation, 1, GL_FALSE, glm::value_ptr(d.normalMatrix));
            lastModel = &d.model;
        }
        if (d.values != lastValues || d.slots > lastCount) {
            glUniform4fv(colorsLocation, static_cast<GLsizei>(d.slots),
                         glm::value_ptr(slotColors_[d.values]));
            glUniform1iv(unlitLocation, static_cast<GLsizei>(d.slots), &slotUnlit_[d.values]);
            lastValues = d.values;
            lastCount = d.slots;
        }
        if (static_cast<GLint>(d.slot) != lastBase) {
            glUniform1i(baseLocation, static_cast<GLint>(d.slot));
            lastBase = static_cast<GLint>(d.slot);
        }
        d.mesh->DrawSlots(d.slot, d.slots);
        ++drawCalls_;
        for (std::size_t i = 0; i < d.slots; ++i) {
            trianglesDrawn_ += d.mesh->slotTriangles(d.slot + i);
        }
    }
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
}

// Back to the world program after the outlines; the translucent runs blended
// over the opaque ones without writing depth.
void WorldRenderer::DrawTranslucent() {
    program_.Use();
    if (translucent_.empty()) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawRuns(translucent_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace ph
