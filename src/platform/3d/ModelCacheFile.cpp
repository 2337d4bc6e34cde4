/*
 * Keeps a converted glTF model in one binary file and gives it back while the files it came from
 * are unchanged. Writer and Reader are mirror images: the bytes hold no field names, so both must
 * handle the same fields in the same order. A file is a header (magic, version, byte order,
 * length, checksum), then the identities of the source and its external files, then the model.
 * Read checks these in that order before it parses the model; whatever fails inside throws
 * Refused, which Read turns into a reason in its result. Write reports its failures by throwing to
 * the caller.
 */
#include "platform/3d/ModelCacheFile.h"

#include "platform/3d/GltfModel.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace ph {

// Every field of the model is written below: a field added to these structs
// changes their size, and this stops the build until it is written too (and
// kFormatVersion raised). Sizes are those of the 64-bit desktop build.
#if defined(__GLIBCXX__) && UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(GltfModel) == 5 * 24, "GltfModel changed: write the new fields");
// (A field small enough to fit in padding is not caught: NodeData's `skinned`
// sits in the 4 bytes after `mesh`.)
static_assert(sizeof(GltfModel::NodeData) == 32 + 12 + 16 + 12 + 4 + 1 + 3 + 24,
              "NodeData changed: write the new fields");
// A shared pointer counts as 16 bytes and a vector as 24: here the mesh pointer and the four
// vectors that Write puts out, 112 bytes together.
static_assert(sizeof(GltfModel::MeshData) == 16 + 24 + 24 + 24 + 24, "MeshData changed");
static_assert(sizeof(GltfModel::ChannelData) == 16 + 24 + 24, "ChannelData changed");
static_assert(sizeof(GltfModel::ClipData) == 32 + 8 + 24, "ClipData changed");
static_assert(sizeof(Material) == 32 + 16 + 32 + 48 + 48, "Material changed");
// The name, the three vectors, the bounds and the pointer to the hierarchy slot; the static change
// counter takes no room in the object.
static_assert(sizeof(Mesh) == 32 + 3 * 24 + 24 + 16, "Mesh changed");
#endif

namespace {

// Eight characters without a terminating zero, so it is written and compared by its sizeof, not as
// a C string.
constexpr char kMagic[8] = {'P', 'H', 'M', 'O', 'D', 'E', 'L', '\n'};
// Written as it lies in memory: a machine of the opposite byte order reads 0x04030201 and refuses
// the file, whose numbers would all be reversed.
constexpr std::uint32_t kByteOrder = 0x01020304;
// magic, version, byte order, payload length, payload checksum
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 8;

// A cut or damaged file: the reader stops at the first field it cannot read.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Eight bytes at a time, each multiplied into the state: enough to catch a
// torn or damaged file (not meant to resist a forger).
std::uint64_t Checksum(const char* data, std::size_t size) {
    // Four lanes of 8 bytes each, apart, so that a megabyte's multiplies run
    // side by side instead of each waiting for the last; then the rest.
    std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ size, 0xC2B2AE3D27D4EB4Full,
                             0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    // The index runs on through three stages. For 77 bytes the lanes take two rounds of 32 (to
    // 64), the 8-byte loop takes one word (to 72) and the tail takes the last 5.
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            // Copied rather than read through a cast pointer, since the data may start at any
            // address and not on a multiple of 8.
            std::memcpy(&w, data + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
            lane[k] ^= lane[k] >> 29;
        }
    }
    // The lanes are folded in one after another, each followed by a multiply, so that it matters
    // which lane held which value.
    std::uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k) {
        h = (h ^ lane[k]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    // The 0 to 7 bytes left are padded with zeros. Real zero bytes at the end still differ from
    // padding, because the size went into the first lane's starting value.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

// [SECTION] Writing

class Writer {
public:
    std::string bytes;

    // Copies the value's bytes as they lie in memory, with no alignment between fields. The layout
    // on disk is therefore that of the type, and changing a type written this way calls for a new
    // kFormatVersion.
    template <class T> void Raw(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void U64(std::uint64_t v) { Raw(v); }
    void I64(std::int64_t v) { Raw(v); }
    void I32(std::int32_t v) { Raw(v); }
    void F32(float v) { Raw(v); }
    // The length comes first and no terminator follows, so text with zero bytes inside survives.
    // "abc" takes 8 + 3 = 11 bytes.
    void Text(const std::string& s) {
        U64(s.size());
        bytes.append(s);
    }
    // The number in front counts elements, not bytes: three 4-byte indices are written as the
    // number 3 and 12 bytes, 20 in all.
    template <class T> void Array(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        U64(values.size());
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    // The path has to stay the first field: SourceOf reads it from the front of the payload
    // without parsing the rest.
    void File(const ModelCacheFile::Identity& id) {
        Text(id.path);
        U64(id.size);
        I64(id.modified);
        I64(id.changed);
        U64(id.inode);
    }
    void MaterialValue(const Material& m) {
        Text(m.name);
        Raw(m.color);
        Text(m.shader);
        U64(m.floats.size());
        for (const auto& [key, value] : m.floats) {
            Text(key);
            F32(value);
        }
        U64(m.vectors.size());
        for (const auto& [key, value] : m.vectors) {
            Text(key);
            Raw(value);
        }
    }
};

// [SECTION] Reading

class Reader {
public:
    Reader(const char* data, std::size_t size) : data_(data), size_(size) {}

    // The bytes are checked for before the copy, and copied out rather than pointed at: after
    // texts of odd length a field can lie at any offset.
    template <class T> T Raw() {
        static_assert(std::is_trivially_copyable_v<T>);
        Need(sizeof(T));
        T value;
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::uint64_t U64() { return Raw<std::uint64_t>(); }
    std::int64_t I64() { return Raw<std::int64_t>(); }
    std::int32_t I32() { return Raw<std::int32_t>(); }
    float F32() { return Raw<float>(); }
    // A count of elements of `size` bytes each that the rest of the file can hold.
    std::size_t Count(std::size_t size) {
        std::uint64_t n = U64();
        // Divides what is left instead of multiplying the count, which could overflow. With 100
        // bytes left and 12-byte elements, 8 pass and 9 are refused. Because this comes before any
        // allocation, a damaged count cannot ask for memory far beyond the file's size.
        if (n > (size_ - at_) / std::max<std::size_t>(size, 1)) {
            throw Refused("a count past the end of the file");
        }
        return static_cast<std::size_t>(n);
    }
    std::string Text() { return std::string(TextView()); }
    // The same bytes where they lie, valid while the file's bytes are.
    std::string_view TextView() {
        std::size_t n = Count(1);
        std::string_view s(data_ + at_, n);
        at_ += n;
        return s;
    }
    template <class T> std::vector<T> Array() {
        // Count has already shown that n whole elements are left, so the copy and the step below
        // need no check of their own.
        std::size_t n = Count(sizeof(T));
        std::vector<T> values(n);
        // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
        if (n > 0) {
            std::memcpy(values.data(), data_ + at_, n * sizeof(T));
        }
        at_ += n * sizeof(T);
        return values;
    }
    ModelCacheFile::Identity File() {
        ModelCacheFile::Identity id;
        id.path = Text();
        id.size = U64();
        id.modified = I64();
        id.changed = I64();
        id.inode = U64();
        return id;
    }
    Material MaterialValue() {
        Material m(Text());
        m.color = Raw<Color>();
        m.shader = Text();
        // Nine is a lower bound, not the size of an entry: an empty key (8 bytes of length) and
        // its float take 12, and a vector entry takes more. A sound count therefore always passes,
        // and each entry's own reads check the rest.
        for (std::size_t n = Count(9); n > 0; --n) {
            // The key is read in a statement of its own. In a single assignment the right side is
            // evaluated first, so the value would be read from where the key lies.
            std::string key = Text();
            m.floats[key] = F32();
        }
        for (std::size_t n = Count(9); n > 0; --n) {
            std::string key = Text();
            m.vectors[key] = Raw<Vec4>();
        }
        return m;
    }
    // An index into a list of `count`, or -1.
    int Index(std::size_t count, const char* what) {
        // A -1 goes through as "none", which suits a node without a mesh; callers that need a real
        // index refuse negative values themselves.
        std::int32_t i = I32();
        if (i < -1 || (i >= 0 && static_cast<std::size_t>(i) >= count)) {
            throw Refused(std::string(what) + " out of range");
        }
        return i;
    }
    bool AtEnd() const { return at_ == size_; }

private:
    void Need(std::size_t n) const {
        // Every step forward is checked first, so at_ does not pass size_ and this difference
        // cannot wrap round. Written as at_ + n, the sum could overflow.
        if (size_ - at_ < n) {
            throw Refused("cut short");
        }
    }
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Follows the model part of Write field by field. Every index is checked against the list it
// points into before it is kept, and a Refused thrown midway frees the half-filled model with its
// shared pointer.
std::shared_ptr<GltfModel> ReadModel(Reader& in) {
    auto model = std::make_shared<GltfModel>();
    // In the counts here, 8 is the least an element can take: each begins with a text or an array,
    // whose length alone is 8 bytes.
    for (std::size_t n = in.Count(8); n > 0; --n) {
        model->externalFiles.push_back(in.Text());
    }
    // Kept past the loop, because the nodes read later are checked against it.
    std::size_t meshCount = in.Count(8);
    for (std::size_t m = 0; m < meshCount; ++m) {
        GltfModel::MeshData data;
        data.mesh = std::make_shared<Mesh>();
        Mesh& mesh = *data.mesh;
        mesh.name = in.Text();
        mesh.vertices = in.Array<Vec3>();
        mesh.normals = in.Array<Vec3>();
        // Normals are either absent or one per vertex, the rule Mesh states for them.
        if (!mesh.normals.empty() && mesh.normals.size() != mesh.vertices.size()) {
            throw Refused("normals and vertices differ in number");
        }
        for (std::size_t s = in.Count(8); s > 0; --s) {
            mesh.submeshes.push_back(in.Array<std::uint32_t>());
            for (std::uint32_t index : mesh.submeshes.back()) {
                if (index >= mesh.vertices.size()) {
                    throw Refused("a vertex index out of range");
                }
            }
        }
        for (std::size_t k = in.Count(8); k > 0; --k) {
            data.materials.push_back(in.MaterialValue());
        }
        for (std::size_t k = in.Count(8); k > 0; --k) {
            data.skipped.push_back(in.Text());
        }
        data.joints = in.Array<Vec4>();
        data.weights = in.Array<Vec4>();
        // Has to come before the hierarchy is put in: it computes the bounds from the vertices,
        // but it also gives the mesh a fresh, empty hierarchy slot and would throw away one
        // installed earlier.
        mesh.MarkChanged();
        // The flag and the text are both in the file even for a mesh without a hierarchy; the text
        // must be read in either case, or the next mesh would start at the wrong byte. Without
        // one, the mesh builds its hierarchy at first use.
        std::int32_t hasHierarchy = in.I32();
        std::string_view hierarchy = in.TextView();
        if (hasHierarchy != 0) {
            Bvh bvh;
            // Read against the submeshes just loaded, whose indices have passed the check above.
            if (!bvh.Read(hierarchy, mesh.submeshes)) {
                throw Refused("an unsound ray-cast hierarchy");
            }
            mesh.UseBuiltBvh(std::move(bvh));
        }
        model->meshes.push_back(std::move(data));
    }
    std::size_t nodeCount = in.Count(8);
    // All nodes exist before the first is filled, and their number is known, so a child may come
    // later in the list than its parent.
    model->nodes.resize(nodeCount);
    for (GltfModel::NodeData& node : model->nodes) {
        node.name = in.Text();
        node.translation = in.Raw<Vec3>();
        node.rotation = in.Raw<Quat>();
        node.scale = in.Raw<Vec3>();
        node.mesh = in.Index(meshCount, "a node's mesh");
        node.skinned = in.I32() != 0;
        // Write puts the children out as one array. The bytes are the same, but they are read one
        // at a time here so that each index is checked.
        for (std::size_t c = in.Count(4); c > 0; --c) {
            int child = in.Index(nodeCount, "a child node");
            if (child < 0) {
                throw Refused("a child node out of range");
            }
            node.children.push_back(child);
        }
    }
    for (std::size_t r = in.Count(4); r > 0; --r) {
        int root = in.Index(nodeCount, "a root node");
        if (root < 0) {
            throw Refused("a root node out of range");
        }
        model->roots.push_back(root);
    }
    for (std::size_t c = in.Count(8); c > 0; --c) {
        GltfModel::ClipData clip;
        clip.name = in.Text();
        clip.duration = in.F32();
        for (std::size_t k = in.Count(8); k > 0; --k) {
            GltfModel::ChannelData channel;
            channel.node = in.Index(nodeCount, "an animated node");
            std::int32_t path = in.I32();
            std::int32_t interpolation = in.I32();
            // Both numbers are checked before the casts below, so that neither enum ends up with a
            // value outside 0 to 2. Unlike a node's mesh, a channel's node may not be -1.
            if (channel.node < 0 || path < 0 || path > 2 || interpolation < 0 ||
                interpolation > 2) {
                throw Refused("an animation channel out of range");
            }
            channel.path = static_cast<AnimationPath>(path);
            channel.interpolation = static_cast<AnimationInterpolation>(interpolation);
            channel.times = in.Array<float>();
            channel.values = in.Array<Vec4>();
            clip.channels.push_back(std::move(channel));
        }
        model->clips.push_back(std::move(clip));
    }
    // Bytes left over mean that the reader and the writer disagree about the fields, even though
    // the checksum matched.
    if (!in.AtEnd()) {
        throw Refused("bytes after the model");
    }
    return model;
}

// A file's bytes: mapped where the system can (no copy, and no pages of
// its own for megabytes of them), else read into a buffer left unset
// before the read fills it. Copies are replaced by a rename, never
// rewritten in place, so a mapped copy keeps its bytes while it is read.
struct FileBytes {
    // Holds the bytes when they were read; stays null when they are mapped, and then capacity
    // stays 0 too.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t length = 0;
    void* mapped = nullptr;
    FileBytes() = default;
    // Takes the mapping away from the other object: if both kept the pointer, both destructors
    // would unmap the same pages.
    FileBytes(FileBytes&& other) noexcept
        : buffer(std::move(other.buffer)), capacity(other.capacity), length(other.length),
          mapped(std::exchange(other.mapped, nullptr)) {}
    FileBytes& operator=(FileBytes&&) = delete;
    ~FileBytes() {
        if (mapped) {
            ::munmap(mapped, length);
        }
    }
    const char* data() const { return mapped ? static_cast<const char*>(mapped) : buffer.get(); }
    std::size_t size() const { return length; }
    // For the buffer only, not for a mapping. The new size must be at least length, since that
    // many bytes are carried over.
    void Grow(std::size_t to) {
        std::unique_ptr<char[]> bigger(new char[to]); // left unset
        if (length > 0) {
            std::memcpy(bigger.get(), buffer.get(), length);
        }
        buffer = std::move(bigger);
        capacity = to;
    }
};

// A file that is not there comes back as empty bytes with missing set, while one that is there but
// cannot be opened or read throws Refused with the system's reason.
FileBytes ReadWhole(const std::string& path, bool& missing) {
    missing = false;
    FileBytes bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        if (missing) {
            return bytes;
        }
        throw Refused(std::string("cannot open it (") + std::strerror(errno) + ")");
    }
    struct stat st {};
#ifndef __EMSCRIPTEN__
    // Mapping needs a length above zero and a regular file; an empty or special file goes on to
    // the reads below, and so does one whose mapping fails.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                          MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (at != MAP_FAILED) {
            ::close(fd);
            // The mapping stays valid after its descriptor is closed; from here on it belongs to
            // bytes, whose destructor unmaps it.
            bytes.mapped = at;
            bytes.length = static_cast<std::size_t>(st.st_size);
            return bytes;
        }
    }
#endif
    // A byte more than the file: its end is read as such with no growth.
    bytes.Grow(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1
                                                       : 65536);
    while (true) {
        // There must be room before each read: asked for zero bytes, read returns 0, which would
        // be taken for the end of the file and cut it short.
        if (bytes.length == bytes.capacity) {
            bytes.Grow(bytes.capacity + 65536);
        }
        ssize_t n = ::read(fd, bytes.buffer.get() + bytes.length, bytes.capacity - bytes.length);
        // A signal interrupted the call before any byte came: nothing is lost, so it is simply
        // made again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Saved before close, which may set errno itself.
            int error = errno;
            ::close(fd);
            throw Refused(std::string("cannot read it (") + std::strerror(error) + ")");
        }
        if (n == 0) {
            break;
        }
        bytes.length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

// [SECTION] ModelCacheFile

std::optional<ModelCacheFile::Identity> ModelCacheFile::Identify(const std::string& path) {
    // Looks at the file without opening it. A path that is absent, or is a folder, has no
    // identity.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    Identity id;
    id.path = path;
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Nanoseconds in one number: 5 s and 20 ns become 5000000020. The seconds are widened before
    // the multiply, which would overflow a 32-bit type.
    id.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The time of the last change to the file or its attributes. Tools that set the modification
    // time back do not set this one back, so such an edit still shows.
    id.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Tells apart a file replaced by renaming another one over it, even with the same size and
    // modification time.
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    return id;
}

// The name depends on the path's text, not on the model's contents, so a new conversion replaces
// the old file. Two spellings of one path give two names. 16 hex digits, ".model" and the
// terminator make 23 characters, within the 32.
std::string ModelCacheFile::PathFor(const std::string& folder, const std::string& modelPath) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.model",
                  static_cast<unsigned long long>(Checksum(modelPath.data(), modelPath.size())));
    return folder + "/" + name;
}

// The wall clock in the unit of Identity's times, so that the two can be compared.
std::int64_t ModelCacheFile::Now() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Gives the external files' identities when the source and all of them had been left alone for a
// second before readFrom, else nothing. An empty list is a success: the model has no external
// files.
std::optional<std::vector<ModelCacheFile::Identity>>
ModelCacheFile::Unchanged(const Identity& source, const GltfModel& model, std::int64_t readFrom) {
    // The second's margin is for file times that advance in coarse steps: a file written twice
    // within one step can keep the same time. With readFrom at 10 s, a file modified at 9.5 s is
    // turned down and one from 8.9 s accepted.
    const std::int64_t settled = readFrom - 1000000000;
    if (source.modified >= settled) {
        return std::nullopt;
    }
    std::vector<Identity> externals;
    for (const std::string& path : model.externalFiles) {
        std::optional<Identity> id = Identify(path);
        // One modified after readFrom also fails here, so an edit made while the model was being
        // read does not get recorded as what was read.
        if (!id || id->modified >= settled) {
            return std::nullopt;
        }
        externals.push_back(*id);
    }
    return externals;
}

// Builds the whole payload in memory first, because the header in front carries its length and
// checksum. The bytes then go to a temporary file that is renamed over the real one, so a reader
// finds either the old copy or the complete new one.
void ModelCacheFile::Write(const std::string& file, const Identity& source,
                           const std::vector<Identity>& externals, const GltfModel& model) {
    Writer out;
    out.File(source);
    out.U64(externals.size());
    for (const Identity& id : externals) {
        out.File(id);
    }
    // The paths appear a second time, now as part of the model: the identities above are for
    // Read's check, these for ReadModel to restore externalFiles.
    out.U64(model.externalFiles.size());
    for (const std::string& path : model.externalFiles) {
        out.Text(path);
    }
    out.U64(model.meshes.size());
    for (const GltfModel::MeshData& data : model.meshes) {
        const Mesh& mesh = *data.mesh;
        out.Text(mesh.name);
        out.Array(mesh.vertices);
        out.Array(mesh.normals);
        out.U64(mesh.submeshes.size());
        for (const auto& triangles : mesh.submeshes) {
            out.Array(triangles);
        }
        out.U64(data.materials.size());
        for (const Material& m : data.materials) {
            out.MaterialValue(m);
        }
        out.U64(data.skipped.size());
        for (const std::string& s : data.skipped) {
            out.Text(s);
        }
        out.Array(data.joints);
        out.Array(data.weights);
        // The ray-cast hierarchy when it is built (the next read then skips its build).
        std::string hierarchy;
        if (mesh.hasBvh()) {
            mesh.bvh().Write(hierarchy);
        }
        out.I32(mesh.hasBvh() ? 1 : 0);
        out.Text(hierarchy);
    }
    out.U64(model.nodes.size());
    for (const GltfModel::NodeData& node : model.nodes) {
        out.Text(node.name);
        out.Raw(node.translation);
        out.Raw(node.rotation);
        out.Raw(node.scale);
        out.I32(node.mesh);
        out.I32(node.skinned ? 1 : 0);
        out.Array(node.children);
    }
    out.Array(model.roots);
    out.U64(model.clips.size());
    for (const GltfModel::ClipData& clip : model.clips) {
        out.Text(clip.name);
        out.F32(clip.duration);
        out.U64(clip.channels.size());
        for (const GltfModel::ChannelData& channel : clip.channels) {
            out.I32(channel.node);
            out.I32(static_cast<std::int32_t>(channel.path));
            out.I32(static_cast<std::int32_t>(channel.interpolation));
            out.Array(channel.times);
            out.Array(channel.values);
        }
    }

    // Kept apart from the payload, since the length and the checksum cover the payload alone.
    Writer header;
    header.bytes.append(kMagic, sizeof kMagic);
    header.Raw(kFormatVersion);
    header.Raw(kByteOrder);
    header.U64(out.bytes.size());
    header.U64(Checksum(out.bytes.data(), out.bytes.size()));

    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not looked at: if the folder is missing, mkstemp below fails and reports
    // it.
    fs::create_directories(fs::path(file).parent_path(), ec);
    // Beside the final file, because a rename works only within one file system. mkstemp replaces
    // the six X's in place with a unique ending, so two writers at once do not share a temporary
    // file.
    std::string temporary = file + ".new-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw std::runtime_error(file + ": cannot create (" + std::strerror(errno) + ")");
    }
    bool written = true;
    for (const std::string* part : {&header.bytes, &out.bytes}) {
        std::size_t done = 0;
        // A write may take fewer bytes than it was given, so the loop goes on from where it
        // stopped. Once a write has failed, the condition also skips the second part.
        while (written && done < part->size()) {
            ssize_t n = ::write(fd, part->data() + done, part->size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero bytes written counts as a failure too; otherwise the loop could go round for
            // ever.
            written = n > 0;
            done += written ? static_cast<std::size_t>(n) : 0;
        }
    }
    int error = errno;
    // Closing can report an error that the writes did not. One from an earlier write is kept, as
    // it came first.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    // The rename is tried only after everything was written. The error is then the rename's or the
    // one saved above, picked up before unlink can change errno.
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = written ? errno : error;
        ::unlink(temporary.c_str());
        throw std::runtime_error(file + ": cannot write (" + std::strerror(error) + ")");
    }
}

// Ends in one of three ways: no file gives a result with neither model nor reason, a file turned
// down gives the reason in refused, and a good one gives the model.
ModelCacheFile::Result ModelCacheFile::Read(const std::string& file, const Identity& source) {
    Result result;
    try {
        bool missing = false;
        FileBytes bytes = ReadWhole(file, missing);
        if (missing) {
            return result;
        }
        // The size is tested first: the header reads below rely on it, and the subtraction in the
        // length test would wrap round for a shorter file.
        if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
            throw Refused("not a converted-model file");
        }
        Reader header(bytes.data() + sizeof kMagic, kHeaderSize - sizeof kMagic);
        std::uint32_t version = header.Raw<std::uint32_t>();
        std::uint32_t order = header.Raw<std::uint32_t>();
        if (version != kFormatVersion || order != kByteOrder) {
            throw Refused("format version " + std::to_string(version) + ", not " +
                          std::to_string(kFormatVersion));
        }
        std::uint64_t length = header.U64();
        std::uint64_t checksum = header.U64();
        // Must match exactly: a file of 1032 bytes has to record a payload of 1000, as the header
        // takes 32.
        if (length != bytes.size() - kHeaderSize) {
            throw Refused("cut short or too long");
        }
        const char* payload = bytes.data() + kHeaderSize;
        if (Checksum(payload, length) != checksum) {
            throw Refused("damaged (checksum)");
        }
        Reader in(payload, length);
        // Marked stale to tell a sound copy of an older source from a damaged file, which leaves
        // the flag unset.
        if (in.File() != source) {
            result.stale = true;
            throw Refused("converted from another version of the model file");
        }
        for (std::size_t n = in.Count(8); n > 0; --n) {
            Identity then = in.File();
            // Looked up afresh on disk; an external file that has gone counts as changed.
            std::optional<Identity> now = Identify(then.path);
            if (!now || *now != then) {
                result.stale = true;
                throw Refused("an external file of the model changed: " + then.path);
            }
            result.externals.push_back(then);
        }
        result.model = ReadModel(in);
    } catch (const Refused& e) {
        result.model = nullptr;
        // The externals checked before the refusal stay in the result, so that list is complete
        // only when there is a model.
        result.refused = e.what();
    }
    return result;
}

// Tells which model a converted file was made from by reading just its front. Neither the checksum
// nor the source's present state is looked at.
std::optional<std::string> ModelCacheFile::SourceOf(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // The header, then the source's identity: its path's length and bytes.
    std::vector<char> start(kHeaderSize + 8 + 4096);
    // One read is enough for a path of up to 4096 bytes; a longer one runs past the bytes read,
    // and Text refuses it below.
    ssize_t n = ::read(fd, start.data(), start.size());
    ::close(fd);
    // The header size is made signed for this: compared as unsigned, a failed read's -1 would pass
    // as a huge length.
    if (n < static_cast<ssize_t>(kHeaderSize) ||
        std::memcmp(start.data(), kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    try {
        Reader header(start.data() + sizeof kMagic, kHeaderSize - sizeof kMagic);
        // The two reads happen from left to right, version and then byte order, as they lie in the
        // header.
        if (header.Raw<std::uint32_t>() != kFormatVersion ||
            header.Raw<std::uint32_t>() != kByteOrder) {
            return std::nullopt;
        }
        // Given only the bytes that were read, not the whole buffer, so that a cut file is refused
        // instead of yielding the buffer's zeros as a path.
        Reader payload(start.data() + kHeaderSize, static_cast<std::size_t>(n) - kHeaderSize);
        return payload.Text();
    } catch (const Refused&) {
        return std::nullopt;
    }
}

} // namespace ph
