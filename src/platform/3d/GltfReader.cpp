/*
 * Turns the bytes of a .glb or .gltf into a tinygltf model whose accessors all end up with an
 * ordinary buffer view. Read first checks and, where needed, rewrites the JSON (Prepare,
 * HoldIndices), then runs the parser with file callbacks that refuse paths outside the source's
 * root. Afterwards it puts back the held indices and decodes in a fixed order: meshopt views,
 * Draco primitives, then sparse and view-less accessors. Each decoder appends its output to the
 * model as new buffers and views, which reallocates those vectors, so references into them must
 * not be used after AddView. Failures are thrown as std::runtime_error with the reason only,
 * without the asset path in front.
 */
#include "platform/3d/GltfReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// Images are not decoded here (the import decodes what it needs); files are not read.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#ifdef PH_HAVE_DRACO
#include <draco/compression/decode.h>
#endif
#ifdef PH_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace ph {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDraco = "KHR_draco_mesh_compression";
constexpr const char* kMeshopt = "EXT_meshopt_compression";
constexpr std::uint32_t kGlbMagic = 0x46546C67; // "glTF"
// Compared with the word at byte 16, the type of the first chunk, and written back unchanged when
// Read rebuilds the file around new JSON.
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;

// [SECTION] Paths

std::string Resolved(const std::string& path) {
    // Follows symbolic links in the part of the path that exists and normalises the rest, so a
    // file that is missing can still be compared with a root. When the file system reports an
    // error, the result is the path normalised by its text alone.
    std::error_code ec;
    // Made absolute first, because weakly_canonical may leave a path relative when none of it
    // exists, and that could not be compared with an absolute root.
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return fs::path(path).lexically_normal().string();
    }
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute.lexically_normal() : resolved).string();
}

// [SECTION] The file's JSON, checked before the parser sees it

// The base64 payload of a data URI, or an error naming what is wrong with it.
bool DecodeBase64(std::string_view text, std::string& out) {
    // Takes both base64 alphabets: '+' and '-' give 62, '/' and '_' give 63. Other characters,
    // white space and line breaks included, give -1 and fail the decoding.
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    // `count` is the number of bits not yet written, held in the low end of `bits`. It is at most
    // 6 between characters, so old bits shifted out at the top of the word are bits already
    // written. For "TWFu", T is 19 and W is 22: bits = 19 * 64 + 22 = 1238 and count = 12, so
    // count drops to 4 and 1238 >> 4 = 77, the byte 'M'.
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        int v = value(text[i]);
        if (v < 0) {
            return false;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // Once the first '=' is met only further '=' may follow. Their number is not checked, and
    // leftover bits that do not fill a byte are dropped.
    for (; i < text.size(); ++i) {
        if (text[i] != '=') {
            return false;
        }
    }
    return true;
}

// Checks a buffer's data URI; returns it in a form the parser reads (it knows
// a few media types only).
std::string CheckedDataUri(const std::string& uri, std::size_t byteLength, std::size_t index) {
    std::string what = "buffer " + std::to_string(index) + ": bad data URI";
    std::size_t comma = uri.find(',');
    if (comma == std::string::npos) {
        throw std::runtime_error(what + " (no ',' before its data)");
    }
    std::string header = uri.substr(0, comma);
    // The size test comes first, since the subtraction would wrap around for a header shorter than
    // ";base64".
    if (header.size() < 7 || header.compare(header.size() - 7, 7, ";base64") != 0) {
        throw std::runtime_error(what + " (not base64)");
    }
    std::string bytes;
    if (!DecodeBase64(std::string_view(uri).substr(comma + 1), bytes)) {
        throw std::runtime_error(what + " (characters that are not base64)");
    }
    // More bytes than byteLength are accepted, as base64 data may carry padding; only too few are
    // an error. The decoded bytes serve this check alone, and the parser decodes the payload
    // again.
    if (bytes.size() < byteLength) {
        throw std::runtime_error(what + " (holds " + std::to_string(bytes.size()) +
                                 " bytes; the buffer's byteLength is " +
                                 std::to_string(byteLength) + ")");
    }
    // Only the media type is replaced; the payload after the comma is passed on as it came. A URI
    // that already has this header comes back equal, and Prepare then leaves the JSON as it is.
    return "data:application/octet-stream;base64," + uri.substr(comma + 1);
}

// A missing or non-object "extensions" counts as not having the extension. The value stored under
// the name is not looked at.
bool HasExtension(const json& object, const char* name) {
    auto ext = object.find("extensions");
    return ext != object.end() && ext->is_object() && ext->contains(name);
}

// A primitive's indices the parser refuses (an accessor without a buffer view,
// as compressed primitives have): taken out of the JSON, put back after it.
struct HeldIndices {
    // Positions in the JSON arrays, which also index model.meshes and its primitives after
    // parsing, as the parser keeps their order.
    std::size_t mesh, primitive;
    int accessor;
};

// Takes out the indices the parser would refuse; returns whether it took any.
bool HoldIndices(json& doc, std::vector<HeldIndices>& held) {
    // Nothing is judged here: parts with an unexpected shape are skipped and stay in the JSON for
    // the parser. Only "indices" members are removed, so array positions stay valid for putting
    // the indices back.
    auto meshes = doc.find("meshes");
    auto accessors = doc.find("accessors");
    if (meshes == doc.end() || !meshes->is_array() || accessors == doc.end() ||
        !accessors->is_array()) {
        return false;
    }
    bool changed = false;
    for (std::size_t m = 0; m < meshes->size(); ++m) {
        json* primitives = (*meshes)[m].is_object() && (*meshes)[m].contains("primitives")
                               ? &(*meshes)[m]["primitives"]
                               : nullptr;
        if (!primitives || !primitives->is_array()) {
            continue;
        }
        for (std::size_t p = 0; p < primitives->size(); ++p) {
            json& primitive = (*primitives)[p];
            if (!primitive.is_object() || !primitive.contains("indices") ||
                !primitive["indices"].is_number_unsigned()) {
                continue;
            }
            std::size_t index = primitive["indices"].get<std::size_t>();
            // An index past the accessors is left in place rather than held, so whatever is held
            // names an accessor that exists in the JSON.
            if (index < accessors->size() && (*accessors)[index].is_object() &&
                !(*accessors)[index].contains("bufferView")) {
                held.push_back({m, p, static_cast<int>(index)});
                primitive.erase("indices");
                changed = true;
            }
        }
    }
    return changed;
}

// Checks the required extensions and the buffers; returns whether `doc` was
// changed for the parser.
bool Prepare(json& doc, const GltfReader::Source& source) {
    // Runs before the parser so that a file that cannot be shown fails with a precise reason. Only
    // the JSON in memory is changed, never the file.
    if (!doc.is_object()) {
        throw std::runtime_error("malformed glTF: the file is not a JSON object");
    }
    if (auto required = doc.find("extensionsRequired");
        required != doc.end() && required->is_array()) {
        const auto& supported = GltfReader::SupportedExtensions();
        for (const json& name : *required) {
            if (!name.is_string()) {
                continue;
            }
            std::string extension = name.get<std::string>();
            // Only required extensions are checked; one listed merely as used does not stop the
            // import.
            if (std::find(supported.begin(), supported.end(), extension) == supported.end()) {
                std::string why = ", which is not supported";
                // Reached for these two names only when the build lacks their library, since
                // SupportedExtensions lists them otherwise. The message then blames the build and
                // not the file.
                if (extension == kDraco || extension == kMeshopt) {
                    why = ", which this build cannot decode (built without its library)";
                }
                throw std::runtime_error("requires the extension " + extension + why);
            }
        }
    }
    bool changed = false;
    std::string dir = fs::path(source.path).parent_path().string();
    auto buffers = doc.find("buffers");
    if (buffers == doc.end() || !buffers->is_array()) {
        return false;
    }
    // Buffers that only back meshopt-compressed views may be left out ("fallback").
    for (std::size_t i = 0; i < buffers->size(); ++i) {
        json& buffer = (*buffers)[i];
        if (!buffer.is_object()) {
            continue;
        }
        // A byteLength that is missing or not an unsigned number counts as 0 here, so the length
        // checks below find nothing too short.
        std::size_t byteLength = 0;
        if (auto length = buffer.find("byteLength");
            length != buffer.end() && length->is_number_unsigned()) {
            byteLength = length->get<std::size_t>();
        }
        auto uri = buffer.find("uri");
        if (uri == buffer.end() || !uri->is_string()) {
            if (HasExtension(buffer, kMeshopt)) {
                buffer["uri"] = "data:application/octet-stream;base64,AAAA";
                buffer["byteLength"] = 3;
                changed = true;
            } else if (!source.binary || i > 0) {
                throw std::runtime_error("buffer " + std::to_string(i) + " has no uri");
            }
            continue;
        }
        std::string text = uri->get<std::string>();
        if (text.rfind("data:", 0) == 0) {
            std::string readable = CheckedDataUri(text, byteLength, i);
            if (readable != text) {
                *uri = readable;
                changed = true;
            }
            continue;
        }
        // Decoding comes before the check, so an escaped "../" is judged as the path it really
        // names. An absolute uri replaces `dir` when joined and is caught by the same check.
        std::string path = (fs::path(dir) / GltfReader::UrlDecoded(text)).string();
        if (!GltfReader::Inside(path, source.root)) {
            throw std::runtime_error("buffer " + std::to_string(i) + ": uri '" + text +
                                     "' is outside the assets directory");
        }
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            throw std::runtime_error("buffer " + std::to_string(i) + ": '" + text + "' not found");
        }
        if (fs::file_size(path, ec) < byteLength) {
            throw std::runtime_error("buffer " + std::to_string(i) + ": '" + text +
                                     "' is shorter than its byteLength (truncated file?)");
        }
    }
    return changed;
}

// Copies the bytes because `at` need not be aligned for a 32-bit read. GLB words are little-endian
// and are taken in the machine's own order, so this relies on a little-endian machine. The caller
// must make sure that at + 4 does not pass the end.
std::uint32_t Word(std::string_view bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// [SECTION] The parser's file access: confined, never expanded, never written

bool FileExistsInside(const std::string& path, void* user) {
    // `user` is the root string that Read hands to SetFsCallbacks; ReadInside gets the same
    // pointer.
    std::error_code ec;
    return GltfReader::Inside(path, *static_cast<std::string*>(user)) &&
           fs::is_regular_file(path, ec);
}
// The parser's default callback may expand "~" and variables in a path. Returning it as it is
// keeps the path that was checked and the path that is opened the same.
std::string Unexpanded(const std::string& path, void*) {
    return path;
}
bool ReadInside(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                void* user) {
    // Checked again at the moment of reading, so that each file the parser opens through this
    // callback is confined, not only the buffers Prepare has looked at.
    if (!GltfReader::Inside(path, *static_cast<std::string*>(user))) {
        if (err) {
            *err += "'" + path + "' is outside the assets directory\n";
        }
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, path, nullptr);
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) {
        *err += "writing is not allowed\n";
    }
    return false;
}
// Embedded images (data URIs and buffer views) are kept as their encoded
// bytes in Image::image, undecoded (width and height stay 0).
bool KeepEncodedImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    // An image without bytes is left empty and true is still returned, so it does not make the
    // whole model fail to load.
    if (image && bytes && size > 0) {
        image->image.assign(bytes, bytes + size);
    }
    return true;
}

// Strips the end only: the parser's messages close with a line break, as the ones added by the
// callbacks above do.
std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// [SECTION] Decoding into plain buffer views

// A new buffer holding `bytes`, with a view over all of it; returns the view.
int AddView(tinygltf::Model& model, std::vector<unsigned char> bytes, std::size_t stride = 0) {
    // The new view is the last one, so the indices of existing views and buffers do not change.
    // Both vectors may reallocate, though: callers finish reading through references and pointers
    // into them before they call this. A stride of 0 means tightly packed.
    tinygltf::BufferView view;
    view.buffer = static_cast<int>(model.buffers.size());
    view.byteOffset = 0;
    view.byteLength = bytes.size();
    view.byteStride = stride;
    tinygltf::Buffer buffer;
    buffer.data = std::move(bytes);
    model.buffers.push_back(std::move(buffer));
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// The bytes [offset, offset + length) of a view, or an error.
const unsigned char* ViewBytes(const tinygltf::Model& model, int index, std::size_t offset,
                               std::size_t length, const std::string& what) {
    if (index < 0 || index >= static_cast<int>(model.bufferViews.size())) {
        throw std::runtime_error(what + ": buffer view " + std::to_string(index) +
                                 " does not exist");
    }
    const tinygltf::BufferView& view = model.bufferViews[index];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
        throw std::runtime_error(what + ": its buffer view names no buffer");
    }
    const auto& data = model.buffers[view.buffer].data;
    // Each test subtracts only after the one before it has shown that the difference cannot go
    // below zero, so huge values in the file cannot wrap around. With 24 bytes of data and a view
    // at 8 of length 16, offset 4 allows a length up to 12, and 13 throws. The returned pointer
    // holds only while the model's buffers stay as they are.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
        offset > view.byteLength || length > view.byteLength - offset) {
        throw std::runtime_error(what + ": reads past the end of its buffer (truncated file?)");
    }
    return data.data() + view.byteOffset + offset;
}

// Get gives a null value for a missing key, which yields the fallback. The default of -1 is one
// the callers reject, so a missing required number is reported as an error. Unused in a build with
// neither decoding library.
[[maybe_unused]] int ExtInt(const tinygltf::Value& object, const char* key, int fallback = -1) {
    const tinygltf::Value& v = object.Get(key);
    return v.IsNumber() || v.IsInt() ? v.GetNumberAsInt() : fallback;
}
[[maybe_unused]] std::string ExtString(const tinygltf::Value& object, const char* key) {
    const tinygltf::Value& v = object.Get(key);
    return v.IsString() ? v.Get<std::string>() : std::string();
}

// Replaces each view that has the extension by a view over its decoded bytes, under the same
// index, so accessors that refer to it need no change. It must run before DecodeDraco and Densify,
// which read the bytes of views. In a build without meshoptimizer such a view is an error.
void DecodeMeshopt(tinygltf::Model& model) {
    for (std::size_t i = 0; i < model.bufferViews.size(); ++i) {
        auto ext = model.bufferViews[i].extensions.find(kMeshopt);
        if (ext == model.bufferViews[i].extensions.end() || !ext->second.IsObject()) {
            continue;
        }
        std::string what = "buffer view " + std::to_string(i) + " (" + kMeshopt + ")";
#ifdef PH_HAVE_MESHOPT
        const tinygltf::Value& e = ext->second;
        int buffer = ExtInt(e, "buffer");
        int offset = ExtInt(e, "byteOffset", 0);
        int length = ExtInt(e, "byteLength");
        int stride = ExtInt(e, "byteStride");
        int count = ExtInt(e, "count");
        std::string mode = ExtString(e, "mode");
        std::string filter = ExtString(e, "filter");
        // Only byteOffset may be left out (0). The other numbers fall back to -1 and are refused
        // here, before they are cast to unsigned sizes.
        if (buffer < 0 || buffer >= static_cast<int>(model.buffers.size()) || offset < 0 ||
            length < 0 || stride <= 0 || stride > 256 || count < 0) {
            throw std::runtime_error(what + ": malformed");
        }
        const auto& source = model.buffers[buffer].data;
        if (static_cast<std::size_t>(offset) > source.size() ||
            static_cast<std::size_t>(length) > source.size() - offset) {
            throw std::runtime_error(what + ": reads past the end of its buffer (truncated file?)");
        }
        // Multiplied as std::size_t, since count * stride can exceed an int, and limited to 2^31
        // bytes before anything is allocated. 1000 elements of stride 16 need 16000 bytes.
        std::size_t size = static_cast<std::size_t>(count) * static_cast<std::size_t>(stride);
        if (size > (std::size_t(1) << 31)) {
            throw std::runtime_error(what + ": too large");
        }
        std::vector<unsigned char> out(size);
        const unsigned char* in = source.data() + offset;
        int result = -1;
        // The strides and counts tested here belong to the mode: indices are 2 or 4 bytes wide,
        // and TRIANGLES needs whole triangles. A known mode with a stride or count that does not
        // fit, such as TRIANGLES with a count of 100, ends in the "unknown mode" error too.
        if (mode == "ATTRIBUTES") {
            result = meshopt_decodeVertexBuffer(out.data(), count, stride, in, length);
        } else if (mode == "TRIANGLES" && (stride == 2 || stride == 4) && count % 3 == 0) {
            result = meshopt_decodeIndexBuffer(out.data(), count, stride, in, length);
        } else if (mode == "INDICES" && (stride == 2 || stride == 4)) {
            result = meshopt_decodeIndexSequence(out.data(), count, stride, in, length);
        } else {
            throw std::runtime_error(what + ": unknown mode '" + mode + "'");
        }
        // The meshopt decoders return 0 on success; `result` starts at -1 so that only a decoder's
        // own success passes.
        if (result != 0) {
            throw std::runtime_error(what + ": the compressed data does not decode");
        }
        // Filters rewrite the decoded elements in place, so they run after the decoder and keep
        // the size of `out`. A filter name with a stride it does not work on is refused along with
        // unknown names.
        if (filter == "OCTAHEDRAL" && (stride == 4 || stride == 8)) {
            meshopt_decodeFilterOct(out.data(), count, stride);
        } else if (filter == "QUATERNION" && stride == 8) {
            meshopt_decodeFilterQuat(out.data(), count, stride);
        } else if (filter == "EXPONENTIAL" && stride % 4 == 0) {
            meshopt_decodeFilterExp(out.data(), count, stride);
        } else if (!filter.empty() && filter != "NONE") {
            throw std::runtime_error(what + ": unknown filter '" + filter + "' for a stride of " +
                                     std::to_string(stride));
        }
        // The view keeps the byteStride it declared itself, not the stride of the extension. It is
        // read before AddView, and `e`, `ext` and `source` must not be used after that call, as it
        // may move what they refer to.
        std::size_t viewStride = model.bufferViews[i].byteStride;
        int view = AddView(model, std::move(out), viewStride);
        // The appended view is copied over the compressed one and then removed from the end. The
        // view count is thus the same after each round, which the loop's condition relies on, and
        // the copy no longer carries the extension. The decoded buffer itself stays at the end of
        // model.buffers.
        model.bufferViews[i] = model.bufferViews[view];
        model.bufferViews[i].byteStride = viewStride;
        model.bufferViews.pop_back();
#else
        throw std::runtime_error(what +
                                 ": this build cannot decode it (built without meshoptimizer)");
#endif
    }
}

// Gives each compressed primitive new accessors for its indices and attributes instead of changing
// the old ones, which other primitives may share. `primitive` stays valid throughout, because only
// the buffers, views and accessors grow, not the meshes.
void DecodeDraco(tinygltf::Model& model) {
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
            tinygltf::Primitive& primitive = model.meshes[m].primitives[p];
            auto ext = primitive.extensions.find(kDraco);
            if (ext == primitive.extensions.end() || !ext->second.IsObject()) {
                continue;
            }
            std::string what = "mesh " + std::to_string(m) + " primitive " + std::to_string(p) +
                               " (" + kDraco + ")";
#ifdef PH_HAVE_DRACO
            const tinygltf::Value& e = ext->second;
            int viewIndex = ExtInt(e, "bufferView");
            // An index that names no view gets length 0 here, and ViewBytes then throws the error
            // for it.
            std::size_t length =
                viewIndex >= 0 && viewIndex < static_cast<int>(model.bufferViews.size())
                    ? model.bufferViews[viewIndex].byteLength
                    : 0;
            const unsigned char* bytes = ViewBytes(model, viewIndex, 0, length, what);
            draco::DecoderBuffer buffer;
            buffer.Init(reinterpret_cast<const char*>(bytes), length);
            draco::Decoder decoder;
            auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
            if (!decoded.ok()) {
                throw std::runtime_error(what + ": the compressed data does not decode (" +
                                         decoded.status().error_msg_string() + ")");
            }
            std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
            const std::size_t points = mesh->num_points();
            // Indices as 32-bit, into a new accessor when the primitive had none.
            std::vector<unsigned char> indices(mesh->num_faces() * 3 * 4);
            // Corner k of face f goes to byte (f * 3 + k) * 4: corner 1 of face 2 is index number
            // 7 and starts at byte 28.
            for (draco::FaceIndex f(0); f < mesh->num_faces(); ++f) {
                for (int k = 0; k < 3; ++k) {
                    std::uint32_t index = mesh->face(f)[k].value();
                    std::memcpy(indices.data() + (f.value() * 3 + k) * 4, &index, 4);
                }
            }
            tinygltf::Accessor indexAccessor;
            indexAccessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            indexAccessor.type = TINYGLTF_TYPE_SCALAR;
            indexAccessor.count = mesh->num_faces() * 3;
            indexAccessor.bufferView = AddView(model, std::move(indices));
            model.accessors.push_back(indexAccessor);
            // Replaces whatever indices the primitive had, including those HoldIndices took out
            // and Read put back.
            primitive.indices = static_cast<int>(model.accessors.size() - 1);
            // Each compressed attribute as floats, in a new accessor.
            const tinygltf::Value& attributes = e.Get("attributes");
            if (!attributes.IsObject()) {
                throw std::runtime_error(what + ": no attributes");
            }
            for (const std::string& name : attributes.Keys()) {
                auto target = primitive.attributes.find(name);
                // An attribute the extension lists but the primitive does not is ignored. One that
                // only the primitive has keeps its accessor.
                if (target == primitive.attributes.end()) {
                    continue;
                }
                // The extension maps a name to Draco's unique id. A missing or non-numeric id
                // becomes -1, cast to 4294967295, and finding no attribute for it leads to the
                // error below.
                const draco::PointAttribute* attribute = mesh->GetAttributeByUniqueId(
                    static_cast<std::uint32_t>(ExtInt(attributes, name.c_str())));
                if (!attribute || target->second < 0 ||
                    target->second >= static_cast<int>(model.accessors.size())) {
                    throw std::runtime_error(what + ": attribute " + name + " is not in the data");
                }
                // A reference into model.accessors, good only until the push_back below; its
                // fields are copied into `accessor` before that.
                const tinygltf::Accessor& declared = model.accessors[target->second];
                int components =
                    tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(declared.type));
                if (components <= 0 || components > 16 || attribute->num_components() < 1) {
                    throw std::runtime_error(what + ": attribute " + name + " has no elements");
                }
                // One tightly packed run of floats per point: a VEC3 takes 3 * 4 = 12 bytes, so
                // 100 points take 1200.
                std::vector<unsigned char> values(points * components * 4);
                std::vector<float> element(components, 0.0f);
                for (draco::PointIndex i(0); i < points; ++i) {
                    // Cleared for each point, so that components the file declares but the
                    // compressed data lacks read as 0 and not as the previous point's values.
                    std::fill(element.begin(), element.end(), 0.0f);
                    // Draco may store a value shared by several points once; mapped_index leads
                    // from the point to its value. At most the declared number of components is
                    // written, which keeps the write within `element`.
                    attribute->ConvertValue<float>(
                        attribute->mapped_index(i),
                        static_cast<std::int8_t>(
                            std::min(components, int(attribute->num_components()))),
                        element.data());
                    std::memcpy(values.data() + i.value() * components * 4, element.data(),
                                components * 4);
                }
                // Starts from the declared accessor to keep its element type, then replaces what
                // described the old storage. The values are floats now, so neither the old
                // component type nor the normalized flag applies, and the count is that of the
                // decoded points.
                tinygltf::Accessor accessor = declared;
                accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
                accessor.normalized = false;
                accessor.byteOffset = 0;
                accessor.count = points;
                accessor.sparse.isSparse = false;
                accessor.bufferView = AddView(model, std::move(values));
                model.accessors.push_back(accessor);
                target->second = static_cast<int>(model.accessors.size() - 1);
            }
            // Marks the primitive as an ordinary one. `ext` and `e` are dangling from here on.
            primitive.extensions.erase(ext);
#else
            throw std::runtime_error(what +
                                     ": this build cannot decode it (built without libdraco)");
#endif
        }
    }
}

// Sparse accessors and accessors without a buffer view, written out in full.
void Densify(tinygltf::Model& model) {
    // Accessors with a view and no sparse part are left alone. The others are rebuilt as a zeroed
    // array, filled from their view if they have one, then overwritten by their sparse values.
    // AddView does not touch model.accessors, so `accessor` stays valid to the end of the round.
    for (std::size_t a = 0; a < model.accessors.size(); ++a) {
        tinygltf::Accessor& accessor = model.accessors[a];
        if (!accessor.sparse.isSparse && accessor.bufferView >= 0) {
            continue;
        }
        std::string what = "accessor " + std::to_string(a);
        int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        int components =
            tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
        // tinygltf returns -1 for a type it does not know, which must not reach the size
        // computation below.
        if (componentSize <= 0 || components <= 0) {
            throw std::runtime_error(what + ": unknown component or element type");
        }
        std::size_t element = static_cast<std::size_t>(componentSize) * components;
        // Limits the count to 2^28 before it is multiplied and allocated.
        if (accessor.count > (std::size_t(1) << 28)) {
            throw std::runtime_error(what + ": too many elements");
        }
        // The zeros matter: glTF defines an accessor without a buffer view as all zeros, with
        // sparse values on top.
        std::vector<unsigned char> dense(accessor.count * element, 0);
        if (accessor.bufferView >= 0) {
            // An index past the views gets an empty view here, just to have a stride; ViewBytes
            // below checks the index itself and throws.
            const tinygltf::BufferView& view =
                accessor.bufferView < static_cast<int>(model.bufferViews.size())
                    ? model.bufferViews[accessor.bufferView]
                    : tinygltf::BufferView();
            std::size_t stride = view.byteStride ? view.byteStride : element;
            // The last element needs no padding after it: 3 elements of 12 bytes at stride 16 span
            // 2 * 16 + 12 = 44 bytes, not 48. An empty accessor spans 0, as count - 1 would wrap
            // around.
            std::size_t span = accessor.count ? (accessor.count - 1) * stride + element : 0;
            const unsigned char* base =
                ViewBytes(model, accessor.bufferView, accessor.byteOffset, span, what);
            for (std::size_t i = 0; i < accessor.count; ++i) {
                std::memcpy(dense.data() + i * element, base + i * stride, element);
            }
        }
        if (accessor.sparse.isSparse) {
            const auto& sparse = accessor.sparse;
            // The negative test comes before the cast, which would turn a negative count into a
            // huge one.
            if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > accessor.count) {
                throw std::runtime_error(what + ": more sparse values than elements");
            }
            std::size_t n = static_cast<std::size_t>(sparse.count);
            int indexSize = tinygltf::GetComponentSizeInBytes(
                static_cast<std::uint32_t>(sparse.indices.componentType));
            if (indexSize != 1 && indexSize != 2 && indexSize != 4) {
                throw std::runtime_error(what + ": sparse indices must be unsigned integers");
            }
            // Both arrays are read as tightly packed, without regard to a byteStride of their
            // views. Checking the two ranges once here covers all reads in the loop below.
            const unsigned char* indices = ViewBytes(
                model, sparse.indices.bufferView, sparse.indices.byteOffset, n * indexSize, what);
            const unsigned char* values = ViewBytes(model, sparse.values.bufferView,
                                                    sparse.values.byteOffset, n * element, what);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t index = 0;
                if (indexSize == 1) {
                    index = indices[i];
                } else if (indexSize == 2) {
                    // Copied out rather than read through a cast pointer, since the byte offset
                    // need not be aligned.
                    std::uint16_t v;
                    std::memcpy(&v, indices + i * 2, 2);
                    index = v;
                } else {
                    std::memcpy(&index, indices + i * 4, 4);
                }
                // Guards the write into `dense`. Indices need not ascend, and if one occurs twice
                // the later value stays.
                if (index >= accessor.count) {
                    throw std::runtime_error(what + ": sparse index " + std::to_string(index) +
                                             " is past its " + std::to_string(accessor.count) +
                                             " elements");
                }
                std::memcpy(dense.data() + index * element, values + i * element, element);
            }
        }
        // Done last, because `indices` and `values` point into the model's buffers. The new view
        // has stride 0 and starts at the first element, so the old byteOffset has to go as well.
        accessor.bufferView = AddView(model, std::move(dense));
        accessor.byteOffset = 0;
        accessor.sparse.isSparse = false;
    }
}

} // namespace

// [SECTION] GltfReader

const std::vector<std::string>& GltfReader::SupportedExtensions() {
    // Prepare accepts a required extension only if it is in this list. Draco and meshopt are
    // decoded in this reader and listed only when their library is built in; for the other names
    // the reader does no work of its own. Being a local static, the list is set up once even when
    // several worker threads read models.
    static const std::vector<std::string> supported = {
        "KHR_mesh_quantization",
        "KHR_materials_pbrSpecularGlossiness",
        "KHR_texture_transform",
        "KHR_materials_unlit",
        "KHR_materials_emissive_strength",
#ifdef PH_HAVE_DRACO
        kDraco,
#endif
#ifdef PH_HAVE_MESHOPT
        kMeshopt,
#endif
    };
    return supported;
}

// Compares resolved forms, so links and ".." are followed before the decision.
bool GltfReader::Inside(const std::string& path, const std::string& root) {
    std::string base = Resolved(root);
    std::string resolved = Resolved(path);
    // Without the closing '/', a root of "/data/assets" would also match "/data/assets2/a.bin".
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    return resolved.compare(0, base.size(), base) == 0;
}

// The steps depend on each other: checks, rewriting, parsing, putting indices back, decoding.
// `model` is filled in place and may be left partly filled when an error is thrown.
void GltfReader::Read(const Source& source, tinygltf::Model& model) {
    std::string_view bytes = source.bytes;
    std::string_view text = bytes;
    if (source.binary) {
        // A GLB starts with 12 bytes (magic, version, total length), then the first chunk's length
        // at byte 12, its type at 16 and its data at 20. The size is tested before each word is
        // read.
        if (bytes.size() < 12 || Word(bytes, 0) != kGlbMagic) {
            throw std::runtime_error("not a GLB file (no glTF binary header)");
        }
        if (Word(bytes, 4) != 2) {
            throw std::runtime_error("not a GLB file of glTF 2 (version " +
                                     std::to_string(Word(bytes, 4)) + ")");
        }
        // The size test has to come first: it keeps both reads in range and bytes.size() - 20 from
        // wrapping around. In a file of 120 bytes the JSON may take up to 100.
        if (bytes.size() < 20 || Word(bytes, 16) != kJsonChunk ||
            Word(bytes, 12) > bytes.size() - 20) {
            throw std::runtime_error("not a GLB file (its JSON chunk is missing or cut short)");
        }
        text = bytes.substr(20, Word(bytes, 12));
    }
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("malformed glTF: ") + e.what());
    }
    std::string rewritten;
    std::vector<HeldIndices> held;
    bool changed = Prepare(doc, source);
    // HoldIndices stands on the left of the || so that it runs even if Prepare has already changed
    // the document.
    changed = HoldIndices(doc, held) || changed;
    // Unchanged JSON goes to the parser from the source's own bytes, without a copy.
    if (changed) {
        std::string body = doc.dump();
        if (source.binary) {
            // GLB chunks are aligned to 4 bytes and JSON is padded with spaces: a body of 41 bytes
            // grows to 44.
            while (body.size() % 4) {
                body += ' ';
            }
            // Where the old JSON chunk ends; the chunks after it are copied over as they are. With
            // 100 bytes of JSON in a file of 1000, rest is 120, and a new body of 96 gives a total
            // of 20 + 96 + 880 = 996.
            std::size_t rest = 20 + Word(bytes, 12);
            rewritten.assign(bytes.substr(0, 12));
            std::uint32_t jsonLength = static_cast<std::uint32_t>(body.size());
            std::uint32_t total =
                static_cast<std::uint32_t>(20 + body.size() + (bytes.size() - rest));
            // Overwrites the total length in the copied header; magic and version stay.
            std::memcpy(rewritten.data() + 8, &total, 4);
            rewritten.append(reinterpret_cast<const char*>(&jsonLength), 4);
            rewritten.append(reinterpret_cast<const char*>(&kJsonChunk), 4);
            rewritten += body;
            rewritten.append(bytes.substr(rest));
        } else {
            rewritten = std::move(body);
        }
        // `bytes` now looks into `rewritten`, which must stay alive and unchanged until the parser
        // has returned.
        bytes = rewritten;
    }

    // A copy that is not const, because the callbacks take it as a void pointer. It has to outlive
    // the loader's calls.
    std::string root = source.root;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepEncodedImage, nullptr);
    loader.SetFsCallbacks({&FileExistsInside, &Unexpanded, &ReadInside, &NoWrite, &root});
    std::string err, warn;
    std::string baseDir = fs::path(source.path).parent_path().string();
    bool ok;
    // Exceptions from the parser are turned into the same kind of error as a failure it reports.
    try {
        if (source.binary) {
            ok = loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), baseDir);
        } else {
            ok = loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                            static_cast<unsigned int>(bytes.size()), baseDir);
        }
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    if (!ok) {
        throw std::runtime_error("malformed glTF: " +
                                 (err.empty() ? std::string("unreadable") : Trim(err)));
    }
    // Has to come before the decoders: DecodeDraco replaces the indices of compressed primitives,
    // and Densify gives the accessor of the remaining ones a view.
    for (const HeldIndices& h : held) {
        if (h.mesh < model.meshes.size() && h.primitive < model.meshes[h.mesh].primitives.size()) {
            model.meshes[h.mesh].primitives[h.primitive].indices = h.accessor;
        }
    }
    DecodeMeshopt(model);
    DecodeDraco(model);
    Densify(model);
}

// Decodes in a single pass: "a%20b.bin" becomes "a b.bin", and "%2525" becomes "%25" and is not
// decoded again. A '%' without two hex digits after it is kept, and '+' is not turned into a
// space.
std::string GltfReader::UrlDecoded(const std::string& uri) {
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// The node's local transform in glTF's own axes; the mirroring of x is not applied here. A full
// matrix takes precedence over translation, rotation and scale, and any of those without the
// expected number of values is treated as absent.
Mat4 GltfReader::NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // Both glTF and glm store columns first, so elements 12 to 14, the translation,
                // land in m[3].
                m[c][r] = static_cast<float>(n.matrix[c * 4 + r]);
            }
        }
        return m;
    }
    Mat4 m(1.0f);
    if (n.translation.size() == 3) {
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    }
    if (n.rotation.size() == 4) {
        // glTF stores a rotation as x, y, z, w, while this constructor takes w first.
        Quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
               static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        // A quaternion of length zero cannot be normalised and leaves the node unrotated.
        if (glm::length(q) > 0) {
            m = m * glm::mat4_cast(glm::normalize(q));
        }
    }
    // Multiplied on last, so that a point is scaled first, then rotated, then moved, as glTF
    // defines.
    if (n.scale.size() == 3) {
        m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    }
    return m;
}

} // namespace ph
