#pragma once
// Rasterised glyphs kept between runs: a file of the distance fields a
// FontAtlas made, so that the next start draws its text without rasterising
// it again. One file per font file, in "<data dir>/cache/glyphs", keyed by the
// font file's identity (path, size, modification time, inode) and the
// rasterising's settings; any mismatch or fault refuses the whole file, with a
// reason, and the glyphs are rasterised again. Written to a temporary name
// and renamed into place, unsynced (a copy torn by a power cut fails its
// checksum).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ph {

class GlyphCacheFile {
public:
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr const char* kFolder = "cache/glyphs";
    // The most glyphs a file keeps (the first ones made): about 2 KB each.
    static constexpr std::size_t kMostGlyphs = 1024;

    // What the glyphs were made from: the font file and the rasterising.
    struct Key {
        std::string fontPath;
        std::uint64_t size = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        std::uint64_t inode = 0;
        float basePixels = 0;
        std::int32_t padding = 0;
        bool operator==(const Key&) const = default;
    };
    struct Glyph {
        float advance = 0;
        std::int32_t x = 0, y = 0; // the field's offset from the pen (y down)
        std::int32_t width = 0, height = 0;
        std::vector<std::uint8_t> field; // width × height, rows from the top
    };
    using Glyphs = std::unordered_map<char32_t, Glyph>;

    // The key of the font file at `fontPath`; none when it cannot be looked at.
    static std::optional<Key> KeyOf(const std::string& fontPath, float basePixels,
                                    std::int32_t padding);
    // The cache file of the font file `fontPath` in `folder`.
    static std::string PathFor(const std::string& folder, const std::string& fontPath);

    struct Result {
        Glyphs glyphs;
        std::string refusal; // "" when read, else why the file was not used
    };
    // Reads `file`; a missing file is refused as "none".
    static Result Read(const std::string& file, const Key& key);
    // Writes the glyphs (at most kMostGlyphs); false, with the reason, when it cannot.
    static bool Write(const std::string& file, const Key& key, const Glyphs& glyphs,
                      std::string& error);
};

} // namespace ph
