/*
 * Turns a player's .glb or .gltf model into a scene to paint: a copy of the model with flat
 * palette materials, a screen that shows it and a database table. Import drives the work: it reads
 * the file, reduces each primitive to one colour and an area, has the palette code turn those into
 * slots, and then edits the file's own JSON instead of writing the parsed model back. The parsed
 * model and the JSON are matched by mesh and primitive index, so neither may be reordered in
 * between. The copy is built in a staging folder, moved into place, then measured and test-built
 * in short-lived engines. Only after that is the scene listed and given its table.
 */
#include "importing/ModelImport.h"

#include "colouring/PaletteRules.h"
#include "database/GameDatabase.h"
#include "importing/ImportNotes.h"
#include "importing/ImportedScenes.h"
#include "importing/ReachMerge.h"
#include "importing/TextureImage.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/3d/GltfReader.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace ph {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Limits the larger of the model's x and z extents; kHeight limits y, and the tighter of the two
// decides the scale.
constexpr float kWidth = 7.5f;       // the widest a herd stands, in scene units
// Compared with the summed area of a whole primitive, before any node scaling. One triangle with
// legs of 1e-7 has area 5e-15 and is left out; with legs of 1e-6 it has 5e-13 and stays.
constexpr double kLeastArea = 1e-14; // a part's area (file units²) below which no tap hits it

// [SECTION] Reading accessors (the reader left every one in a plain view)

struct Elements {
    // Points into a buffer of the tinygltf model, so it is valid only while that model lives and
    // its buffers are not resized.
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
    // `type` is the accessor's component type (float, unsigned short, ...); `components` is how
    // many of them make one element, such as 3 for a VEC3.
    int type = 0, components = 0;
    bool normalized = false;
};

// Resolves accessor, buffer view and buffer in turn, checking every index and range. Whatever does
// not fit gives an empty Elements with count 0, so callers can loop over the result without a
// separate error path.
Elements ElementsOf(const tinygltf::Model& model, int index) {
    Elements e;
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        return e;
    }
    const tinygltf::Accessor& a = model.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) {
        return e;
    }
    const tinygltf::BufferView& v = model.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(model.buffers.size())) {
        return e;
    }
    // tinygltf answers -1 for a component type or element type it does not know, which the test
    // below turns into an empty result.
    int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (size <= 0 || n <= 0) {
        return e;
    }
    std::size_t element = static_cast<std::size_t>(size) * n;
    // A byteStride of 0 means the elements are tightly packed, so the step is the element's own
    // size.
    std::size_t stride = v.byteStride ? v.byteStride : element;
    const auto& bytes = model.buffers[v.buffer].data;
    std::size_t start = v.byteOffset + a.byteOffset;
    // The end is the view's or the buffer's, whichever comes first, so a view that claims more
    // than its buffer holds cannot lead a read past the bytes.
    std::size_t end = std::min(v.byteOffset + v.byteLength, bytes.size());
    // The last element needs only its own size, not a full stride. With 12-byte elements, stride
    // 16 and count 3, 44 bytes are enough: (44 - 12) / 16 = 2 = count - 1, while 43 bytes give 1
    // and are refused. Dividing also avoids the overflow that count * stride could have.
    if (a.count == 0 || start > end || end - start < element ||
        (a.count - 1) > (end - start - element) / stride) {
        return e;
    }
    e = {bytes.data() + start, stride, a.count, a.componentType, n, a.normalized};
    return e;
}

// Reads component `c` of element `i` as a float, applying glTF's normalisation to integer types.
// Nothing is checked here: the caller keeps `i` below count and `c` below components.
float ReadComponent(const Elements& e, std::size_t i, int c) {
    const unsigned char* p =
        e.data + i * e.stride +
        c * tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(e.type));
    // The argument only chooses the type to read; its value is overwritten. memcpy is used because
    // the bytes need not be aligned for that type.
    auto load = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    switch (e.type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return load(0.0f);
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        // Signed types have one value more below zero: -128 / 127 is about -1.008, so the result
        // is clamped to -1.
        return e.normalized ? std::max(load(std::int8_t{}) / 127.0f, -1.0f) : load(std::int8_t{});
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return e.normalized ? load(std::uint8_t{}) / 255.0f : load(std::uint8_t{});
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return e.normalized ? std::max(load(std::int16_t{}) / 32767.0f, -1.0f)
                            : load(std::int16_t{});
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return e.normalized ? load(std::uint16_t{}) / 65535.0f : load(std::uint16_t{});
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return static_cast<float>(load(std::uint32_t{}));
    default:
        return static_cast<float>(load(std::int32_t{}));
    }
}

// A primitive's triangles as corner indices (strips and fans unrolled); empty
// for points and lines.
std::vector<std::uint32_t> Triangles(const tinygltf::Model& model, const tinygltf::Primitive& p,
                                     std::size_t vertices) {
    // A negative mode means the file gave none, and glTF's default is triangles.
    int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    std::vector<std::uint32_t> list;
    if (p.indices >= 0) {
        Elements e = ElementsOf(model, p.indices);
        // An index accessor that cannot be read has count 0, so the primitive ends up with no
        // triangles and is left out by Import.
        for (std::size_t i = 0; i < e.count; ++i) {
            // Read as integers: a float holds indices exactly only up to 2^24.
            std::uint32_t index = 0;
            const unsigned char* at = e.data + i * e.stride;
            if (e.type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                std::memcpy(&index, at, 4);
            } else if (e.type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                std::uint16_t v;
                std::memcpy(&v, at, 2);
                index = v;
            } else if (e.type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                index = *at;
            } else {
                index = static_cast<std::uint32_t>(ReadComponent(e, i, 0));
            }
            list.push_back(index);
        }
    } else {
        // Without indices the vertices themselves are the corner list, in their stored order.
        for (std::size_t i = 0; i < vertices; ++i) {
            list.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::vector<std::uint32_t> out;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        // Corners that do not fill a triangle are dropped: 7 indices give 7 / 3 * 3 = 6, two
        // triangles.
        out.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 3 * 3));
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP || mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // Written as i + 2 < size so that a list shorter than three gives no turn instead of
        // wrapping below zero. Five corners give three triangles, for a strip and a fan alike.
        for (std::size_t i = 0; i + 2 < list.size(); ++i) {
            if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
                out.insert(out.end(), {list[0], list[i + 1], list[i + 2]});
            } else {
                out.insert(out.end(), {list[i], list[i + 1], list[i + 2]});
            }
        }
    }
    // A triangle with a corner past the last vertex goes whole (the scene's
    // importer refuses such a file, naming it).
    std::vector<std::uint32_t> kept;
    kept.reserve(out.size());
    for (std::size_t t = 0; t + 2 < out.size(); t += 3) {
        // This check lets LookOf index positions and per-vertex data with these corners without
        // testing again. It also empties the list when the primitive has no usable positions,
        // since `vertices` is then 0.
        if (out[t] < vertices && out[t + 1] < vertices && out[t + 2] < vertices) {
            kept.insert(kept.end(), {out[t], out[t + 1], out[t + 2]});
        }
    }
    return kept;
}

// [SECTION] Colours: factor times the mean of the texture or the vertex colours

using Picture = TextureImage;

// The image's bytes: from its buffer view, its data URI or a file beside the model.
bool ImageBytes(const tinygltf::Model& model, int index, const std::string& dir, std::string& out) {
    if (index < 0 || index >= static_cast<int>(model.images.size())) {
        return false;
    }
    const tinygltf::Image& image = model.images[index];
    if (!image.image.empty()) { // embedded: its encoded bytes (GltfReader)
        out.assign(image.image.begin(), image.image.end());
        return true;
    }
    // The view is checked against its buffer before the copy; an image stored this way has no URI
    // to fall back on, so a bad view ends the search.
    if (image.bufferView >= 0) {
        if (image.bufferView >= static_cast<int>(model.bufferViews.size())) {
            return false;
        }
        const tinygltf::BufferView& v = model.bufferViews[image.bufferView];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(model.buffers.size()) ||
            v.byteOffset + v.byteLength > model.buffers[v.buffer].data.size()) {
            return false;
        }
        const auto& data = model.buffers[v.buffer].data;
        out.assign(reinterpret_cast<const char*>(data.data() + v.byteOffset), v.byteLength);
        return true;
    }
    if (image.uri.rfind("data:", 0) == 0) {
        std::vector<unsigned char> bytes;
        std::string mime;
        // The MIME type is filled in but not used: the decoder gets the bytes alone. The 0 and
        // false mean that no particular length is expected.
        if (!tinygltf::DecodeDataURI(&bytes, mime, image.uri, 0, false)) {
            return false;
        }
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    // The URI comes from the model file, so the decoded path is read only if GltfReader::Inside
    // accepts it for the model's folder and the file exists.
    std::string path = (fs::path(dir) / GltfReader::UrlDecoded(image.uri)).string();
    if (image.uri.empty() || !GltfReader::Inside(path, dir) || !Files::Exists(path)) {
        return false;
    }
    out = Files::ReadAllText(path);
    return true;
}

// The texel at `uv` (repeating), in linear light.
Vec3 Texel(const Picture& p, Vec2 uv) {
    // Keeps the fraction, also for negative coordinates: -0.25 becomes 0.75, which in a picture 4
    // wide is column 3. A tiny negative value can round up to exactly 1, and the min below keeps
    // that inside the picture. The picture must not be empty.
    auto wrap = [](float t) { return t - std::floor(t); };
    int x = std::min(p.width - 1, static_cast<int>(wrap(uv.x) * p.width));
    int y = std::min(p.height - 1, static_cast<int>(wrap(uv.y) * p.height));
    // Four bytes per texel, row by row: in a picture 4 wide, x = 2 and y = 1 start at byte (1 * 4
    // + 2) * 4 = 24.
    const unsigned char* t = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    // Converted before any averaging, because a mean of display values would come out different
    // from the mean of the light they stand for.
    Color lin = palette::LinearFromDisplay({t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, 1});
    return Vec3(lin.r, lin.g, lin.b);
}

// What one primitive contributes to the palette: its material, its single mean colour and its area
// as weight.
struct Look {
    // An index into the model's materials, or -1 for glTF's default material. Import also sets -2
    // for a primitive that is left out, and every later loop tests for that value.
    int material = -1;
    Color linear{1, 1, 1, 1};
    double area = 0;
    bool perPrimitive = false; // from a texture or vertex colours
};

// KHR_texture_transform of a texture reference: uv' = T R S uv.
struct UvTransform {
    // The defaults change nothing, so a texture without the extension goes through the same code.
    Vec2 offset{0, 0}, scale{1, 1};
    float rotation = 0;
    Vec2 operator()(Vec2 uv) const {
        // The order matters: scale, then rotation, then offset. With scale 2, offset 0.5 and no
        // rotation, u = 0.25 becomes 0.25 * 2 + 0.5 = 1.
        Vec2 s = uv * scale;
        float c = std::cos(rotation), n = std::sin(rotation);
        return Vec2(c * s.x + n * s.y, -n * s.x + c * s.y) + offset;
    }
};

// Overwrites only what the extension gives in the expected form; a missing or malformed entry
// leaves the caller's value, so both outputs must be set beforehand.
void ReadTransform(const tinygltf::ExtensionMap& extensions, UvTransform& transform,
                   int& texCoord) {
    auto t = extensions.find("KHR_texture_transform");
    if (t == extensions.end() || !t->second.IsObject()) {
        return;
    }
    auto pair = [&](const char* key, Vec2& out) {
        const tinygltf::Value& v = t->second.Get(key);
        if (v.IsArray() && v.ArrayLen() == 2) {
            out = Vec2(static_cast<float>(v.Get(0).GetNumberAsDouble()),
                       static_cast<float>(v.Get(1).GetNumberAsDouble()));
        }
    };
    pair("offset", transform.offset);
    pair("scale", transform.scale);
    if (const tinygltf::Value& r = t->second.Get("rotation"); r.IsNumber()) {
        transform.rotation = static_cast<float>(r.GetNumberAsDouble());
    }
    // A texCoord inside the extension takes the place of the one on the texture reference itself.
    if (const tinygltf::Value& c = t->second.Get("texCoord"); c.IsInt()) {
        texCoord = c.GetNumberAsInt();
    }
}

// Returns the material's colour factor in linear light with alpha forced to 1, and tells through
// the outputs which texture, which set of coordinates and which transform go with it. A texture of
// -1 means there is none.
Color BaseFactor(const tinygltf::Material& m, int& texture, int& texCoord, UvTransform& transform) {
    const auto& c = m.pbrMetallicRoughness.baseColorFactor;
    Color factor{1, 1, 1, 1};
    if (c.size() == 4) {
        factor = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1};
    }
    texture = m.pbrMetallicRoughness.baseColorTexture.index;
    texCoord = m.pbrMetallicRoughness.baseColorTexture.texCoord;
    ReadTransform(m.pbrMetallicRoughness.baseColorTexture.extensions, transform, texCoord);
    // When this extension is present its diffuse values replace the metallic-roughness ones
    // completely, since those are only the fallback for readers that do not know it. Factor,
    // texture, texCoord and transform are all reset, so nothing of the fallback mixes in.
    if (auto sg = m.extensions.find("KHR_materials_pbrSpecularGlossiness");
        sg != m.extensions.end() && sg->second.IsObject()) {
        factor = {1, 1, 1, 1};
        const tinygltf::Value& d = sg->second.Get("diffuseFactor");
        if (d.IsArray() && d.ArrayLen() == 4) {
            factor = {static_cast<float>(d.Get(0).GetNumberAsDouble()),
                      static_cast<float>(d.Get(1).GetNumberAsDouble()),
                      static_cast<float>(d.Get(2).GetNumberAsDouble()), 1};
        }
        const tinygltf::Value& t = sg->second.Get("diffuseTexture");
        texture = t.IsObject() && t.Has("index") ? t.Get("index").GetNumberAsInt() : -1;
        texCoord = t.IsObject() && t.Has("texCoord") ? t.Get("texCoord").GetNumberAsInt() : 0;
        transform = UvTransform();
        if (t.IsObject() && t.Has("extensions") && t.Get("extensions").IsObject()) {
            // Here the extensions are a plain JSON-like value, so they are copied into the map
            // type that ReadTransform expects.
            tinygltf::ExtensionMap extensions;
            for (const std::string& key : t.Get("extensions").Keys()) {
                extensions[key] = t.Get("extensions").Get(key);
            }
            ReadTransform(extensions, transform, texCoord);
        }
    }
    return factor;
}

// Gives a primitive one colour: the material's factor times the area-weighted mean of its texture
// or, failing that, of its vertex colours. Corners in `tris` must be valid indices into
// `positions`, which Triangles ensures. `pictures` carries decoded images from one call to the
// next.
Look LookOf(const tinygltf::Model& model, const tinygltf::Primitive& p,
            const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& tris,
            const std::string& dir, std::map<int, Picture>& pictures) {
    Look look;
    look.material =
        p.material >= 0 && p.material < static_cast<int>(model.materials.size()) ? p.material : -1;
    int texture = -1, texCoord = 0;
    UvTransform transform;
    Color factor{1, 1, 1, 1};
    if (look.material >= 0) {
        factor = BaseFactor(model.materials[look.material], texture, texCoord, transform);
    }
    std::vector<double> areas;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        Vec3 a = positions[tris[t]], b = positions[tris[t + 1]], c = positions[tris[t + 2]];
        // The cross product's length is the area of the parallelogram, hence the half. The list
        // keeps one entry per triangle, so triangle t / 3 can be looked up again as a weight.
        areas.push_back(0.5 * glm::length(glm::cross(b - a, c - a)));
        look.area += areas.back();
    }
    // The per-triangle colour to average, if the primitive has one.
    const Picture* picture = nullptr;
    Elements uvs, colours;
    if (texture >= 0 && texture < static_cast<int>(model.textures.size())) {
        int source = model.textures[texture].source;
        if (!pictures.count(source)) {
            std::string bytes;
            Picture decoded;
            if (!ImageBytes(model, source, dir, bytes) || !decoded.Decode(bytes)) {
                Log::Warning(source < 0 ? "texture " + std::to_string(texture) +
                                              " has no PNG or JPEG image (KTX2 and WebP are not "
                                              "read); its parts take the colour factor alone"
                                        : "image " + std::to_string(source) +
                                              " cannot be read as PNG or JPEG; its parts take "
                                              "the colour factor alone");
            }
            // Stored even when decoding failed, so an image shared by many primitives is tried and
            // logged once. The width test below then passes over it.
            pictures[source] = std::move(decoded);
        }
        if (auto uv = p.attributes.find("TEXCOORD_" + std::to_string(texCoord));
            uv != p.attributes.end() && pictures[source].width > 0) {
            uvs = ElementsOf(model, uv->second);
            // Corners index positions and coordinates alike, so the counts must match; otherwise
            // the picture is not used.
            picture =
                uvs.count == positions.size() && uvs.components == 2 ? &pictures[source] : nullptr;
        }
    }
    // Vertex colours count only where no texture could be sampled; the two are not multiplied.
    if (!picture) {
        if (auto vc = p.attributes.find("COLOR_0"); vc != p.attributes.end()) {
            colours = ElementsOf(model, vc->second);
            // Three components are enough; the alpha of a four-component colour is not read.
            if (colours.count != positions.size() || colours.components < 3) {
                colours = Elements();
            }
        }
    }
    Vec3 mean(1, 1, 1);
    if ((picture || colours.data) && !tris.empty()) {
        Vec3 sum(0);
        double weight = 0;
        for (std::size_t t = 0; t < tris.size(); t += 3) {
            Vec3 c(0);
            if (picture) {
                Vec2 corner[3];
                for (int k = 0; k < 3; ++k) {
                    corner[k] = transform(Vec2(ReadComponent(uvs, tris[t + k], 0),
                                               ReadComponent(uvs, tris[t + k], 1)));
                }
                // The coordinates are averaged before they are wrapped. A triangle whose u runs
                // across the seam from 0.9 to 1.1 thus gets a centre near 1.0, not one in the
                // middle of the picture.
                Vec2 centre = (corner[0] + corner[1] + corner[2]) / 3.0f;
                c = Texel(*picture, centre);
                // Three more samples lie a third of the way from the centre to each corner. For
                // corners (0,0), (3,0), (0,3) the centre is (1,1) and the sample toward the first
                // is (2/3, 2/3). With the centre that makes the four that are averaged.
                for (int k = 0; k < 3; ++k) {
                    c += Texel(*picture, (2.0f * centre + corner[k]) / 3.0f);
                }
                c /= 4.0f;
            } else {
                for (int k = 0; k < 3; ++k) {
                    c += Vec3(ReadComponent(colours, tris[t + k], 0),
                              ReadComponent(colours, tris[t + k], 1),
                              ReadComponent(colours, tris[t + k], 2));
                }
                c /= 3.0f;
            }
            // Large triangles count for more: areas of 3 and 1 give weights of three quarters and
            // one quarter. If the whole primitive has no area, the triangles count equally, which
            // avoids a division by zero.
            double w = look.area > 0 ? areas[t / 3] : 1.0;
            sum += c * static_cast<float>(w);
            weight += w;
        }
        mean = weight > 0 ? sum / static_cast<float>(weight) : Vec3(1);
        // Tells Import that the colour belongs to this primitive, so primitives of the same
        // material may become separate palette sources.
        look.perPrimitive = true;
    }
    look.linear = {factor.r * mean.x, factor.g * mean.y, factor.b * mean.z, 1};
    return look;
}

// [SECTION] Bounds of the default scene, in the file's frame

struct Box {
    // Starts inside out, so the first point taken in sets both ends; until then min.x exceeds
    // max.x and empty() holds.
    Vec3 min{1e30f}, max{-1e30f};
    bool empty() const { return min.x > max.x; }
};

// [SECTION] Names

std::string SceneNameOf(const std::string& stem) {
    // Drops everything but ASCII letters and digits and capitalises what follows a gap: "my
    // red-fox_2" becomes "MyRedFox2", returned as "ImportMyRedFox2". A stem with nothing usable
    // gives "ImportModel".
    std::string out;
    bool upper = true;
    for (unsigned char c : stem) {
        if (std::isalnum(c) && c < 128) {
            out += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            upper = false;
        } else {
            upper = true;
        }
    }
    if (out.size() > 40) {
        out.resize(40);
    }
    // A prefix keeps the name clear of SQL's words, the shipped scenes'
    // "Scene<N>" and a leading digit.
    return "Import" + (out.empty() ? std::string("Model") : out);
}

std::string Lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can be in a plain char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// [SECTION] Writing the copy

std::vector<std::string> KeptExtensions(const json& list) {
    // Filters an extension list for the copy. Entries that are not strings are dropped; names that
    // concern geometry, such as KHR_mesh_quantization, stay, because the copy's buffers still
    // depend on them.
    std::vector<std::string> kept;
    if (!list.is_array()) {
        return kept;
    }
    for (const json& e : list) {
        if (!e.is_string()) {
            continue;
        }
        std::string name = e.get<std::string>();
        // The copy's materials are flat colours: material and texture
        // extensions go with the old materials.
        if (name.rfind("KHR_materials_", 0) == 0 || name.rfind("KHR_texture_", 0) == 0 ||
            name == "EXT_texture_webp" || name == "MSFT_texture_dds") {
            continue;
        }
        kept.push_back(name);
    }
    return kept;
}

// Reads four bytes in the machine's own order, which suits GLB on a little-endian machine. There
// is no length check: `bytes` must reach at least to at + 4.
std::uint32_t Word(std::string_view bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace

// [SECTION] ModelImport

std::string ModelImport::NameFor(const std::string& file) {
    std::string base = SceneNameOf(fs::path(file).stem().string());
    // A name is taken if a shipped screen, an imported screen, a leftover folder or a list entry
    // uses it, so an import does not write over another scene's files.
    auto taken = [](const std::string& name) {
        std::string lower = Lower(name);
        return Files::Exists(Paths::AssetsPath() + "/screens/" + name + ".json") ||
               Files::Exists(ImportedScenes::PathOf(name + ".json")) ||
               Files::Exists(ImportedScenes::PathOf(name)) || lower == "score" ||
               lower == "start" || ImportedScenes::Exists(name);
    };
    std::string name = base;
    // Numbering starts at 2: with "ImportFox" taken, the next model of that name becomes
    // "ImportFox2", then "ImportFox3".
    for (int n = 2; taken(name); ++n) {
        name = base + std::to_string(n);
    }
    return name;
}

// Failures reach the caller as a std::runtime_error that starts with the model's file name.
// Nothing is written until the checks, the palette and the edited JSON are done; from there on the
// try block cleans up after itself.
ModelImport::Result ModelImport::Import(const std::string& file) {
    std::string shown = fs::path(file).filename().string();
    // Throws, so the code after a call to it may rely on the condition that was tested.
    auto fail = [&](const std::string& why) { throw std::runtime_error(shown + ": " + why); };
    std::string extension = Lower(fs::path(file).extension().string());
    if (extension != ".glb" && extension != ".gltf") {
        fail("not a glTF model (expected a .glb or .gltf file)");
    }
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        fail("not found");
    }
    std::string bytes = Files::ReadAllText(file);
    bool binary = extension == ".glb";
    // Made absolute so that buffers and images named relative to the model are found whatever the
    // working directory is.
    std::string dir = fs::absolute(fs::path(file), ec).parent_path().string();
    tinygltf::Model model;
    try {
        GltfReader::Read({bytes, binary, fs::absolute(file, ec).string(), dir}, model);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (model.meshes.empty()) {
        fail("no mesh: nothing to paint");
    }

    // Each primitive's colour and area, and the bounds of what is shown.
    std::map<int, Picture> pictures;
    // looks, meshPositions and later sourceIndex are all indexed [mesh][primitive]. Every
    // primitive gets an entry in each, even one that is left out, or the indices would no longer
    // match the JSON.
    std::vector<std::vector<Look>> looks(model.meshes.size());
    std::vector<std::vector<std::vector<Vec3>>> meshPositions(model.meshes.size());
    bool anyTriangles = false;
    std::vector<std::string> leftOut;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        for (const tinygltf::Primitive& p : model.meshes[m].primitives) {
            std::vector<Vec3> positions;
            if (auto pos = p.attributes.find("POSITION"); pos != p.attributes.end()) {
                Elements e = ElementsOf(model, pos->second);
                // Positions that are not three components wide are not read; the primitive then
                // has no vertices, hence no triangles, and is treated like points or lines.
                for (std::size_t i = 0; i < e.count && e.components == 3; ++i) {
                    positions.emplace_back(ReadComponent(e, i, 0), ReadComponent(e, i, 1),
                                           ReadComponent(e, i, 2));
                }
            }
            std::vector<std::uint32_t> tris = Triangles(model, p, positions.size());
            Look look = LookOf(model, p, positions, tris, dir, pictures);
            if (tris.empty()) {
                look.material = -2; // no faces: no colour of the palette
                // Cleared so that a primitive that is not shown adds nothing to the bounds below.
                positions.clear();
            } else if (!(look.area > kLeastArea)) {
                // No ray can hit it, so it could never be painted.
                look.material = -2;
                // The condition is written as "not greater" so that an area that is not a number,
                // from broken positions, lands here too.
                positions.clear();
                const std::string& meshName = model.meshes[m].name;
                leftOut.push_back(
                    (meshName.empty() ? "mesh " + std::to_string(m) : "mesh '" + meshName + "'") +
                    " has a part with no area to tap; it is left out.");
            }
            anyTriangles = anyTriangles || look.material != -2;
            looks[m].push_back(look);
            meshPositions[m].push_back(std::move(positions));
        }
    }
    if (!anyTriangles) {
        fail("only points or lines, no triangles with an area: nothing to paint");
    }
    Box box;
    {
        // A stack of nodes still to visit, each with its parent's world matrix, so deep trees need
        // no recursion.
        std::vector<std::pair<int, Mat4>> pending;
        int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (scene < static_cast<int>(model.scenes.size())) {
            for (int n : model.scenes[scene].nodes) {
                pending.emplace_back(n, Mat4(1.0f));
            }
        } else { // no scene: every node that is no other node's child
            std::vector<bool> isChild(model.nodes.size(), false);
            for (const tinygltf::Node& node : model.nodes) {
                for (int child : node.children) {
                    if (child >= 0 && child < static_cast<int>(isChild.size())) {
                        isChild[child] = true;
                    }
                }
            }
            for (std::size_t n = 0; n < model.nodes.size(); ++n) {
                if (!isChild[n]) {
                    pending.emplace_back(static_cast<int>(n), Mat4(1.0f));
                }
            }
        }
        // The cap ends the walk when nodes refer to each other in a circle.
        std::size_t visits = 0;
        while (!pending.empty() && ++visits < 100000) {
            auto [n, parent] = pending.back();
            pending.pop_back();
            if (n < 0 || n >= static_cast<int>(model.nodes.size())) {
                continue;
            }
            const tinygltf::Node& node = model.nodes[n];
            Mat4 world = parent * GltfReader::NodeMatrix(node);
            if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size())) {
                // (A first look only, for the refusal below: the scene's size is
                // measured on the model as the importer builds it.)
                Mat4 placed = node.skin >= 0 ? Mat4(1.0f) : world;
                for (const auto& positions : meshPositions[node.mesh]) {
                    for (const Vec3& v : positions) {
                        Vec3 w = Vec3(placed * Vec4(v, 1));
                        // Vertices that are not finite are skipped, as one of them would spoil the
                        // whole box.
                        if (std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) {
                            box.min = glm::min(box.min, w);
                            box.max = glm::max(box.max, w);
                        }
                    }
                }
            }
            for (int child : node.children) {
                pending.emplace_back(child, world);
            }
        }
    }
    if (box.empty()) {
        fail("no mesh of triangles in the model's scene: nothing to paint");
    }

    // The palette: one source per material, or per primitive whose texture or
    // vertex colours give it a colour of its own.
    std::vector<palette::Source> sources;
    // Maps a material and colour key to its place in `sources`. The key is empty for a plain
    // material, so all its primitives share one source; textured ones share only if their colours
    // have the same hex form.
    std::map<std::pair<int, std::string>, std::size_t> sourceOf;
    std::vector<std::vector<std::size_t>> sourceIndex(model.meshes.size());
    for (std::size_t m = 0; m < looks.size(); ++m) {
        for (std::size_t p = 0; p < looks[m].size(); ++p) {
            const Look& look = looks[m][p];
            if (look.material == -2) {
                // A placeholder that keeps the indices aligned; the loop that writes the copy
                // skips these primitives before reading it.
                sourceIndex[m].push_back(0);
                continue;
            }
            Color display = palette::DisplayFromLinear(look.linear);
            std::string key = look.perPrimitive ? palette::Hex(display) : "";
            auto id = std::make_pair(look.material, key);
            if (!sourceOf.count(id)) {
                std::string name = look.material < 0 ? "Default"
                                   : model.materials[look.material].name.empty()
                                       ? "Material" + std::to_string(look.material)
                                       : model.materials[look.material].name;
                sourceOf[id] = sources.size();
                sources.push_back({name, display, 0});
            }
            // Areas add up over all primitives of a source, so the palette code sees how much of
            // the model each colour covers.
            sources[sourceOf[id]].area += look.area;
            sourceIndex[m].push_back(sourceOf[id]);
        }
    }
    palette::Plan plan = palette::MakePalette(sources);

    Result result;
    result.name = NameFor(file);
    result.displayName = fs::path(file).stem().string();
    // Notes tell what was changed and also appear on the scene's screen; warnings are only
    // returned and logged.
    result.notes = plan.notes;
    result.notes.insert(result.notes.end(), leftOut.begin(), leftOut.end());
    std::vector<palette::PaletteEntry> slots(plan.colours.begin(), plan.colours.end());
    for (std::string& w : palette::CheckPalette(result.displayName, slots)) {
        result.warnings.push_back(std::move(w));
    }

    // The copy: the file's JSON with the palette's materials.
    std::string_view text = bytes;
    // A GLB starts with a 12-byte header, then the JSON chunk's length at byte 12, its type at 16
    // and its text at 20. `text` only refers to `bytes`, which must stay unchanged while it is in
    // use.
    if (binary) {
        text = std::string_view(bytes).substr(20, Word(bytes, 12));
    }
    // Working on the JSON carries over everything that is not edited below, including fields the
    // parsed model would not keep.
    json doc = json::parse(text.begin(), text.end());
    json materials = json::array();
    for (const palette::PaletteEntry& e : plan.colours) {
        materials.push_back({{"name", e.name},
                             {"pbrMetallicRoughness",
                              {{"baseColorFactor", {e.color.r, e.color.g, e.color.b, 1.0}},
                               {"metallicFactor", 0.0},
                               {"roughnessFactor", 1.0}}}});
    }
    // Replaces the whole list, so the material numbers in the primitives are wrong until the loop
    // over the meshes below sets them anew.
    doc["materials"] = materials;
    // Saved slots are found again by part name: every node gets a name of its own.
    if (doc.contains("nodes") && doc["nodes"].is_array()) {
        std::set<std::string> taken;
        for (std::size_t i = 0; i < doc["nodes"].size(); ++i) {
            json& node = doc["nodes"][i];
            std::string name = node.is_object() && node.contains("name") && node["name"].is_string()
                                   ? node["name"].get<std::string>()
                                   : "";
            if (name.empty()) {
                name = "Node" + std::to_string(i);
            }
            std::string unique = name;
            // Nodes "Leg", "Leg" and "Leg 2" become "Leg", "Leg 2" and "Leg 2 2": a given name is
            // tested against the generated ones as well.
            for (int n = 2; taken.count(unique); ++n) {
                unique = name + " " + std::to_string(n);
            }
            taken.insert(unique);
            if (node.is_object()) {
                node["name"] = unique;
            }
        }
    }
    // The new materials refer to no texture, so these lists have no user left. Buffer views and
    // buffers stay as they are, because removing one would shift the numbers that accessors use.
    for (const char* key : {"textures", "images", "samplers"}) {
        doc.erase(key);
    }
    // Both lists are filtered alike: an extension still marked as required could make a reader
    // refuse a copy that no longer uses it.
    for (const char* key : {"extensionsUsed", "extensionsRequired"}) {
        if (doc.contains(key)) {
            doc[key] = KeptExtensions(doc[key]);
        }
    }
    for (std::size_t m = 0; m < model.meshes.size() && m < doc["meshes"].size(); ++m) {
        // Points, lines and parts without area are left out of the copy.
        json& primitives = doc["meshes"][m]["primitives"];
        json kept = json::array();
        for (std::size_t p = 0; p < primitives.size() && p < sourceIndex[m].size(); ++p) {
            if (looks[m][p].material == -2) {
                continue;
            }
            // Two steps lead to the new material: primitive to source, then source to palette
            // colour. Three sources of which two were merged could give colourOf = {0, 1, 0}, and
            // a primitive of source 2 then gets material 0.
            primitives[p]["material"] =
                plan.colourOf.empty() ? 0 : plan.colourOf[sourceIndex[m][p]];
            kept.push_back(primitives[p]);
        }
        primitives = kept;
        // The mesh itself stays in the list, empty, so the numbers of the meshes after it remain
        // right. Its morph weights go as well, since they mean nothing on a node without a mesh.
        if (kept.empty()) { // nothing of it is shown: its nodes lose it
            for (json& node : doc["nodes"]) {
                if (node.value("mesh", -1) == static_cast<int>(m)) {
                    node.erase("mesh");
                    node.erase("weights");
                }
            }
        }
    }

    std::string folder = ImportedScenes::PathOf(result.name);
    // Lies in the same folder as the final one, so the later rename is a move within one
    // directory.
    std::string staging = ImportedScenes::PathOf("." + result.name + ".new");
    // Clears what an interrupted import may have left under the same name.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        fail("cannot write the data directory's imports folder (" + ec.message() + ")");
    }
    try {
        if (doc.contains("buffers")) {
            for (std::size_t i = 0; i < doc["buffers"].size(); ++i) {
                json& buffer = doc["buffers"][i];
                if (!buffer.contains("uri") || !buffer["uri"].is_string()) {
                    continue;
                }
                std::string uri = buffer["uri"];
                // Data URIs are part of the JSON and need no file of their own.
                if (uri.rfind("data:", 0) == 0) {
                    continue;
                }
                // Named by index, so two buffers whose files have the same name in different
                // folders do not collide: they become buffer0.bin and buffer1.bin.
                std::string name = "buffer" + std::to_string(i) + ".bin";
                // This form throws on failure, which the catch below turns into a refusal with the
                // cause.
                fs::copy_file(fs::path(dir) / GltfReader::UrlDecoded(uri), fs::path(staging) / name,
                              fs::copy_options::overwrite_existing);
                buffer["uri"] = name;
            }
        }
        // The copy's file: the JSON as text, or in the GLB container with the
        // original's binary chunk.
        auto encode = [&](const json& copy) {
            std::string body = copy.dump();
            if (!binary) {
                return body;
            }
            // GLB chunks must have a length that is a multiple of 4, and JSON is padded with
            // spaces: 101 bytes become 104.
            while (body.size() % 4) {
                body += ' ';
            }
            // Where the original's JSON chunk ends. It is taken from the original length, not the
            // new one, since the binary chunk is copied from the unchanged `bytes`.
            std::size_t rest = 20 + Word(bytes, 12);
            std::uint32_t jsonLength = static_cast<std::uint32_t>(body.size());
            std::uint32_t total =
                static_cast<std::uint32_t>(20 + body.size() + (bytes.size() - rest));
            std::uint32_t jsonChunk = 0x4E4F534A;
            // The first 8 bytes, magic and version, are kept; the total length that follows them
            // is written anew because the JSON has changed size.
            std::string glb = bytes.substr(0, 8);
            glb.append(reinterpret_cast<const char*>(&total), 4);
            glb.append(reinterpret_cast<const char*>(&jsonLength), 4);
            glb.append(reinterpret_cast<const char*>(&jsonChunk), 4);
            glb += body;
            glb.append(bytes.substr(rest));
            return glb;
        };
        std::string out = encode(doc);
        std::string modelFile = binary ? "model.glb" : "model.gltf";
        Files::WriteAllText(staging + "/" + modelFile, out);
        // The copy must read back as it will be opened.
        tinygltf::Model check;
        GltfReader::Read({out, binary, staging + "/" + modelFile, staging}, check);

        // From here to the end of the block `model` is the copy's path for the importer, hiding
        // the parsed model of the same name.
        std::string model = std::string(GltfModelCache::kImports) + result.name + "/" + modelFile;
        fs::remove_all(folder, ec);
        // Comes before measuring because the importer is given the path in the final folder, not
        // the one in staging.
        fs::rename(staging, folder);
        // Centred on the ground, the herds' size: measured on the model as the
        // scene's importer builds it (skins posed, what is left out gone), in
        // the scene's frame.
        Box shown;
        {
            // A separate engine, gone at the end of the block, so the measured objects do not mix
            // with those of the test build.
            Engine measure;
            SceneObject* root = measure.CreateObject("Measure");
            GltfImporter::Import(measure, *root, model);
            for (MeshRenderer* part : root->GetInChildren<MeshRenderer>()) {
                for (const Vec3& v : part->mesh->vertices) {
                    Vec3 w = part->object().transform.TransformPoint(v);
                    shown.min = glm::min(shown.min, w);
                    shown.max = glm::max(shown.max, w);
                }
            }
        }
        if (shown.empty()) {
            throw std::runtime_error("no part of the model's scene has triangles: nothing to "
                                     "paint");
        }
        Vec3 size = shown.max - shown.min;
        // Takes the tighter limit. A model 5 wide is limited to 7.5 / 5 = 1.5 by its width, and by
        // its height if kHeight / size.y is smaller. A flat extent would divide by almost zero, so
        // it sets no limit.
        float scale =
            std::min(size.y > 1e-6f ? kHeight / size.y : 1e30f,
                     std::max(size.x, size.z) > 1e-6f ? kWidth / std::max(size.x, size.z) : 1e30f);
        // Still huge only if the model has practically no extent in any direction; it then keeps
        // its own size.
        if (!(scale < 1e29f)) {
            scale = 1.0f;
        }
        Vec3 centre = (shown.min + shown.max) * 0.5f;
        // The scale acts before the position, so the offsets are scaled too. With x from 2 to 6
        // and scale 0.5, the centre 4 lands at 2 and the offset -2 brings it to 0. In y the lowest
        // point, not the centre, goes to 0.
        json position = {-centre.x * scale, -shown.min.y * scale, -centre.z * scale};
        // nlohmann::json reads a braced list as an object when every entry is a pair starting with
        // a string, and as an array otherwise, so the nesting of the braces matters. Both children
        // use the same model file and take place and size from "Herd".
        json screen = {
            {"// title", result.displayName},
            {"displayName", result.displayName},
            {"include", {"shared/colouring_layout.json"}},
            {"objects",
             {{{"template", "shared/colouring_controller.json"}},
              {{"name", "Herd"},
               {"tag", "Scene"},
               {"position", position},
               {"scale", {scale, scale, scale}},
               {"children",
                {{{"name", "Still"}, {"tag", "AnimalsNoColor"}, {"model", model}},
                 {{"name", "Animated"}, {"tag", "AnimalsAnimation"}, {"model", model}}}}}}}};
        // The copy as the scene will build it: what the importer refuses
        // (positions that are not finite, a node tree that is no tree, ...) is
        // refused here, with its reason; and every part reachable by a tap, or
        // merged into a neighbour that is (ReachMerge).
        for (int pass = 0; pass < 2; ++pass) {
            Engine check;
            AddEnginePasses(check); // the reach test asks the (empty) interface
            SceneObject* herd = check.CreateObject("Herd");
            // The same position and scale as in the screen above, so taps are tested on the model
            // as it will stand in the scene.
            herd->transform.SetLocalPosition(
                Vec3(position[0].get<float>(), position[1].get<float>(), position[2].get<float>()));
            herd->transform.SetLocalScale(Vec3(scale));
            SceneObject* root = check.CreateObject("Still", herd);
            GltfImporter::Import(check, *root, model);
            if (root->GetInChildren<MeshRenderer>().empty()) {
                throw std::runtime_error("no part of the model's scene has triangles: nothing to "
                                         "paint");
            }
            if (pass == 1) {
                break; // the merged copy builds
            }
            // An empty answer means nothing had to be merged and the file on disk is already
            // final. Otherwise the copy is encoded from `doc` again, read back, and built once
            // more in the second pass.
            std::vector<std::string> merged = ReachMerge::Apply(check, *herd, doc);
            if (merged.empty()) {
                break;
            }
            result.notes.insert(result.notes.end(), merged.begin(), merged.end());
            out = encode(doc);
            std::string path = folder + "/" + modelFile;
            Files::WriteAllText(path, out);
            tinygltf::Model reread;
            GltfReader::Read({out, binary, path, folder}, reread);
        }
        // What the import changed, told on the scene's screen the first time it opens.
        if (!result.notes.empty()) {
            screen["objects"].push_back(ImportNotes::Screen(result.name, result.notes));
        }
        ImportNotes::Forget(result.name);
        // Written before the scene is added to the list, because each listed scene must have a
        // screen.
        Files::WriteAllText(ImportedScenes::PathOf(result.name + ".json"), screen.dump(1) + "\n");
        ImportedScenes::Add({result.name, result.displayName});
        // Last: in the browser, closing the database copies the data directory
        // back to its lasting store, the files written above with it.
        GameDatabase::PrepareScene(result.name);
    } catch (const std::exception& e) {
        // The error_code overloads keep a failed clean-up from throwing, so the player still gets
        // the original reason. The name was unused when the import began, so these paths belong to
        // this import.
        fs::remove_all(staging, ec);
        fs::remove_all(folder, ec);
        fs::remove(ImportedScenes::PathOf(result.name + ".json"), ec);
        fail(std::string("cannot be imported: ") + e.what());
    }
    // Logged only once the import has succeeded; a refused model reports its reason through the
    // exception.
    for (const std::string& note : result.notes) {
        Log::Info(result.name + ": " + note);
    }
    for (const std::string& warning : result.warnings) {
        Log::Warning(warning);
    }
    return result;
}

} // namespace ph
