#pragma once
// Reads the bytes of a glTF 2.0 file (.glb or .gltf) into the parser's model,
// apart from what the importer (GltfImporter) makes of it: the buffers from
// data URIs or from files beside the model, the required extensions checked,
// and every accessor left readable from a plain buffer view:
// - compressed geometry decoded: KHR_draco_mesh_compression primitives
//   (libdraco) and EXT_meshopt_compression buffer views (meshoptimizer);
// - sparse accessors and accessors without a buffer view (all zeros) written
//   out in full into buffers of their own.
// KHR_mesh_quantization needs nothing here: its integer attributes are read
// like any accessor. Images are not decoded: an embedded one's encoded bytes
// are in Image::image; an image file is only named (Image::uri).
//
// Errors throw std::runtime_error whose message gives the reason without the
// model's name (the caller starts it with that): "not a GLB file", "bad data
// URI", "not found", "outside the assets directory", "requires the extension
// X, which is not supported", "malformed glTF: ...".

#include "platform/base/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace tinygltf {
class Model;
class Node;
} // namespace tinygltf

namespace ph {

class GltfReader {
public:
    struct Source {
        std::string_view bytes;
        bool binary = false; // .glb; else .gltf
        std::string path;    // the file on disk: external buffers are found beside it
        std::string root;    // external files must lie below this directory
    };

    // Parses `source` into `model` (see above).
    static void Read(const Source& source, tinygltf::Model& model);

    // The extensions a file may require.
    static const std::vector<std::string>& SupportedExtensions();

    // Whether `path` lies inside the directory `root`, both in their resolved
    // form (absolute, "." and ".." gone, symbolic links followed), so that
    // "--assets ." and "./" confine as the absolute path does.
    static bool Inside(const std::string& path, const std::string& root);

    // A file reference of the model (a buffer's or an image's uri) as a path:
    // its %XX escapes decoded.
    static std::string UrlDecoded(const std::string& uri);

    // A node's local transform in the file's (right-handed) frame: its matrix,
    // or its translation, rotation and scale.
    static Mat4 NodeMatrix(const tinygltf::Node& node);
};

} // namespace ph
