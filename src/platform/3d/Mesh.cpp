#include "platform/3d/Mesh.h"

#include <cmath>

namespace ph {

void Mesh::MarkChanged() {
    RecalculateBounds();
    bvh_.reset();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (const auto& indices : submeshes) {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                continue;
            }
            Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vec3& n : normals) {
        float length = glm::length(n);
        n = length > 0.0f ? n / length : Vec3(0, 1, 0);
    }
}

std::size_t Mesh::triangleCount() const {
    std::size_t count = 0;
    for (const auto& indices : submeshes) {
        count += indices.size() / 3;
    }
    return count;
}

const Bvh& Mesh::bvh() const {
    if (!bvh_) {
        auto built = std::make_unique<Bvh>();
        built->Build(vertices, submeshes);
        bvh_ = std::move(built);
    }
    return *bvh_;
}

// [SECTION] Built-in shapes

std::shared_ptr<Mesh> Mesh::CreatePlane(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    float h = size * 0.5f;
    mesh->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    mesh->normals.assign(4, Vec3(0, 1, 0));
    mesh->submeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cube";
    float h = size * 0.5f;
    // Per face: its outward axis and two in-plane axes with cross(u, v) = normal.
    const Vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    std::vector<std::uint32_t> indices;
    for (const auto& face : axes) {
        const Vec3 &n = face[0], &u = face[1], &v = face[2];
        auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (Vec3 corner : {-u - v, u - v, u + v, -u + v}) {
            mesh->vertices.push_back((n + corner) * h);
            mesh->normals.push_back(n);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->submeshes = {indices};
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateBuiltin(const std::string& shapeName) {
    if (shapeName == "Plane") {
        return CreatePlane();
    }
    if (shapeName == "Cube") {
        return CreateCube();
    }
    return nullptr;
}

} // namespace ph
