/*
 * Stores glyph fields in one file and takes them back only if the file is whole and was made from
 * the same font and settings. A 28-byte header (magic, version, payload length, checksum) is
 * followed by the payload: the key, a count, then the glyphs. Write builds the payload first,
 * since the header needs its length and checksum. Read checks from the outside in and returns
 * either the full list or none with a refusal. PutKey and GetKey, like the glyph loops of Write
 * and Read, must keep one field order; changing it needs a new kFormatVersion.
 */
#include "backend/text/GlyphCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ph {

namespace {

constexpr char kMagic[8] = {'P', 'H', 'G', 'L', 'Y', 'P', 'H', 'S'};
constexpr std::size_t kHeader = sizeof kMagic + 4 + 8 + 8; // magic, version, length, checksum
constexpr std::int32_t kLargestSide = 1024;

// Also names the cache files (PathFor), so a change here orphans the existing ones as well as
// failing their checksums.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ULL; // 64-bit FNV-1a
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ULL;
    }
    return hash;
}

// Values go out as their bytes in memory, in the machine's own byte order, so Put is for plain
// numbers only; a string is a 32-bit length and then its bytes.
struct Writer {
    std::vector<std::uint8_t> bytes;
    template <typename T> void Put(const T& value) {
        const auto* at = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), at, at + sizeof value);
    }
    void Text(const std::string& text) {
        Put(static_cast<std::uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};

// A read past the end clears `ok`, which is not set again, and gives a zero or empty value.
// Callers can therefore read several fields in a row and test `ok` once before using them.
struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool ok = true;
    template <typename T> T Get() {
        T value{};
        if (static_cast<std::size_t>(end - at) < sizeof value) {
            ok = false;
            return value;
        }
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string Text() {
        const std::uint32_t size = Get<std::uint32_t>();
        if (!ok || static_cast<std::size_t>(end - at) < size) {
            ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(at), size);
        at += size;
        return text;
    }
};

void PutKey(Writer& out, const GlyphCacheFile::Key& key) {
    out.Text(key.fontPath);
    out.Put(key.size);
    out.Put(key.modified);
    out.Put(key.inode);
    out.Put(key.basePixels);
    out.Put(key.padding);
}

GlyphCacheFile::Key GetKey(Reader& in) {
    GlyphCacheFile::Key key;
    key.fontPath = in.Text();
    key.size = in.Get<std::uint64_t>();
    key.modified = in.Get<std::int64_t>();
    key.inode = in.Get<std::uint64_t>();
    key.basePixels = in.Get<float>();
    key.padding = in.Get<std::int32_t>();
    return key;
}

} // namespace

std::optional<GlyphCacheFile::Key> GlyphCacheFile::KeyOf(const std::string& fontPath,
                                                         float basePixels, std::int32_t padding) {
    struct stat st {};
    if (::stat(fontPath.c_str(), &st) != 0) {
        return std::nullopt;
    }
    Key key;
    std::error_code error;
    // Made absolute and without "..", so one file named from different working directories gives
    // one key: "/a/b/../f.ttf" becomes "/a/f.ttf". Symbolic links are not resolved.
    const std::filesystem::path absolute = std::filesystem::absolute(fontPath, error);
    key.fontPath = error ? fontPath : absolute.lexically_normal().string();
    key.size = static_cast<std::uint64_t>(st.st_size);
    key.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    key.inode = static_cast<std::uint64_t>(st.st_ino);
    key.basePixels = basePixels;
    key.padding = padding;
    return key;
}

// The name hashes the path, not the contents, so an edited font replaces its old cache instead of
// leaving it behind. Should two paths share a hash, the full path in the key refuses the wrong
// one.
std::string GlyphCacheFile::PathFor(const std::string& folder, const std::string& fontPath) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.glyphs",
                  static_cast<unsigned long long>(Checksum(
                      reinterpret_cast<const std::uint8_t*>(fontPath.data()), fontPath.size())));
    return folder + "/" + name;
}

GlyphCacheFile::Result GlyphCacheFile::Read(const std::string& file, const Key& key) {
    Result result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.refusal = "none";
        return result;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The size is tested first, so that the header can be read and the subtraction below cannot
    // wrap.
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        result.refusal = "not a glyph cache file";
        return result;
    }
    Reader header{bytes.data() + sizeof kMagic, bytes.data() + kHeader};
    const auto version = header.Get<std::uint32_t>();
    const auto length = header.Get<std::uint64_t>();
    const auto checksum = header.Get<std::uint64_t>();
    if (version != kFormatVersion) {
        result.refusal =
            "format version " + std::to_string(version) + ", not " + std::to_string(kFormatVersion);
        return result;
    }
    if (length != bytes.size() - kHeader) {
        result.refusal = "cut short or too long";
        return result;
    }
    if (Checksum(bytes.data() + kHeader, length) != checksum) {
        result.refusal = "damaged (checksum)";
        return result;
    }
    Reader payload{bytes.data() + kHeader, bytes.data() + bytes.size()};
    // GetKey runs before `ok` is looked at, so a key cut short is refused here too.
    if (!(GetKey(payload) == key) || !payload.ok) {
        result.refusal = "made from another version of the font file";
        return result;
    }
    const auto count = payload.Get<std::uint32_t>();
    // A count that is too large does no harm to memory: the loop ends at the first glyph the
    // remaining bytes cannot hold.
    for (std::uint32_t i = 0; payload.ok && i < count; ++i) {
        const auto codepoint = payload.Get<std::uint32_t>();
        Glyph glyph;
        glyph.advance = payload.Get<float>();
        glyph.x = payload.Get<std::int32_t>();
        glyph.y = payload.Get<std::int32_t>();
        glyph.width = payload.Get<std::int32_t>();
        glyph.height = payload.Get<std::int32_t>();
        // Negative sides are refused before the casts, which would turn them into huge sizes, and
        // the area is compared with the bytes left before the field is copied.
        if (!payload.ok || glyph.width < 0 || glyph.height < 0 || glyph.width > kLargestSide ||
            glyph.height > kLargestSide ||
            static_cast<std::size_t>(payload.end - payload.at) <
                static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height)) {
            payload.ok = false;
            break;
        }
        const std::size_t area =
            static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
        glyph.field.assign(payload.at, payload.at + area);
        payload.at += area;
        result.glyphs[static_cast<char32_t>(codepoint)] = std::move(glyph);
    }
    // The glyphs must use up the payload exactly; leftover bytes refuse the whole list just as
    // missing ones do.
    if (!payload.ok || payload.at != payload.end) {
        result.glyphs.clear();
        result.refusal = "an unsound glyph list";
    }
    return result;
}

bool GlyphCacheFile::Write(const std::string& file, const Key& key, const Glyphs& glyphs,
                           std::string& error) {
    Writer payload;
    PutKey(payload, key);
    const std::size_t count = std::min(glyphs.size(), kMostGlyphs);
    payload.Put(static_cast<std::uint32_t>(count));
    std::size_t written = 0;
    for (const auto& [codepoint, glyph] : glyphs) {
        if (written++ == count) {
            break;
        }
        payload.Put(static_cast<std::uint32_t>(codepoint));
        payload.Put(glyph.advance);
        payload.Put(glyph.x);
        payload.Put(glyph.y);
        payload.Put(glyph.width);
        payload.Put(glyph.height);
        // No field length is stored, so the field must hold width × height bytes, the number Read
        // takes back; a glyph without pixels adds none.
        payload.bytes.insert(payload.bytes.end(), glyph.field.begin(), glyph.field.end());
    }
    Writer whole;
    whole.bytes.insert(whole.bytes.end(), kMagic, kMagic + sizeof kMagic);
    whole.Put(kFormatVersion);
    whole.Put(static_cast<std::uint64_t>(payload.bytes.size()));
    whole.Put(Checksum(payload.bytes.data(), payload.bytes.size()));
    whole.bytes.insert(whole.bytes.end(), payload.bytes.begin(), payload.bytes.end());

    std::error_code made;
    // The outcome is not tested here, as a folder that is not there makes mkstemp fail just below.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), made);
    // The temporary file lies beside the final one, since a rename cannot cross file systems.
    // mkstemp fills in the X's with a unique name, so two processes writing at once do not share a
    // file.
    std::string temporary = file + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again.
    while (done < whole.bytes.size()) {
        const ssize_t n = ::write(fd, whole.bytes.data() + done, whole.bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The message is put together before close and unlink, which may change errno.
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The rename replaces an older file in one step, so a reader opens either the old file or the
    // new one.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + file + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ph
