#pragma once
// Glyphs of one TrueType font (a .ttf, or the first face of a .ttc) rasterised
// on demand as signed distance fields into one texture, so that a single
// atlas serves text of every size sharply. Metrics are in pixels at
// kBasePixels; callers scale them to the size they draw. The texture starts
// at kFirstAtlasSize a side and doubles, keeping what it holds, when a glyph
// no longer fits, up to kAtlasSize; glyphs' atlas coordinates are in texels,
// so that they stay true when it grows (the text shader divides by its size).
// The distance fields made are kept in the data directory (GlyphCacheFile),
// read at the start and written again at the end when new ones were made.

#include "backend/text/GlyphCacheFile.h"
#include "backend/text/TextLayout.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace ph {

class FontAtlas {
public:
    struct Glyph {
        float advance = 0;    // pen advance
        float x0 = 0, y0 = 0; // quad offset from the pen on the baseline (y down)
        float x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0; // atlas coordinates in texels (v down)
        float u1 = 0, v1 = 0;
        bool visible = false; // has pixels (a space has none)
    };

    // Reads the font file; throws std::runtime_error naming it when it is
    // missing or no font. Needs a current GL context.
    explicit FontAtlas(const std::string& fontFile);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The glyph of a code point; code points the font lacks show its missing
    // glyph. Uploads newly rasterised glyphs before returning.
    Glyph Get(char32_t codepoint);
    bool Has(char32_t codepoint) const;
    float Kerning(char32_t left, char32_t right) const;
    // The font's metrics for laying text out at `pixels` per em (the atlas
    // lives as long as the metrics are used).
    TextMetrics MetricsAt(float pixels);

    float ascent() const { return ascent_; }   // above the baseline, positive
    float descent() const { return descent_; } // below the baseline, negative
    float lineGap() const { return lineGap_; }
    GLuint texture() const { return texture_; }
    // Distance-field pixels per glyph pixel at kBasePixels (for the shader's edge).
    static constexpr float kBasePixels = 48.0f;
    static constexpr int kPadding = 6;
    static constexpr int kAtlasSize = 2048;     // the largest side
    static constexpr int kFirstAtlasSize = 512; // the side it starts at
    int atlasSize() const { return size_; }

private:
    void Rasterise(char32_t codepoint, Glyph& glyph);
    // The distance field of a glyph: from the kept ones, else made (and kept).
    const GlyphCacheFile::Glyph& FieldOf(char32_t codepoint, GlyphCacheFile::Glyph& made);
    void OpenCache(const std::string& fontFile);
    // Doubles the texture's sides in place (same name), its texels kept.
    void Grow();
    void Load(const std::string& fontFile);

    // The font file's bytes: mapped, or a copy read where mapping fails.
    struct FontData {
        const unsigned char* bytes = nullptr;
        std::size_t size = 0;
        bool mapped = false;
        std::vector<unsigned char> copy;
        FontData() = default;
        FontData(const FontData&) = delete;
        FontData& operator=(const FontData&) = delete;
        ~FontData();
    };
    FontData font_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    GLuint texture_ = 0;
    int size_ = kFirstAtlasSize;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::string cacheFile_; // "" = none (no data directory, or the browser)
    GlyphCacheFile::Key cacheKey_;
    GlyphCacheFile::Glyphs kept_; // read from the cache file, and made since
    bool keptChanged_ = false;
};

} // namespace ph
