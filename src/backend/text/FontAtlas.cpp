/*
 * Turns code points into quads over one shared texture, each made the first time it is asked for.
 * Get looks in glyphs_; on a miss Rasterise takes the distance field from FieldOf, finds it a
 * place at the pen and uploads it. The pen fills rows from left to right, and the texture grows,
 * or at last starts over, when there is no room. Construction loads the font, creates the texture
 * and opens the glyph cache; destruction writes the cache back if it changed. Construction, Get
 * and destruction make GL calls, so they need the context current.
 */
#include "backend/text/FontAtlas.h"

#include "platform/base/Log.h"
#include "platform/storage/Paths.h"

#include <stb_truetype.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace ph {

FontAtlas::FontData::~FontData() {
    if (mapped) {
        ::munmap(const_cast<unsigned char*>(bytes), size);
    }
}

// The font file mapped read-only: only the tables and glyphs the text uses
// are ever read into memory (a font with every CJK glyph is megabytes), and
// those pages are the file's, shared and dropped under pressure. Read whole
// where it cannot be mapped.
void FontAtlas::Load(const std::string& fontFile) {
    int fd = ::open(fontFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A mapping of length zero fails, so an empty file goes on to the plain reading below, which
    // refuses it.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            font_.bytes = static_cast<const unsigned char*>(map);
            font_.size = static_cast<std::size_t>(st.st_size);
            font_.mapped = true;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    // The mapping stays valid after the descriptor is closed.
    if (font_.mapped) {
        return;
    }
    std::ifstream in(fontFile, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    font_.copy.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (size <= 0 || !in.read(reinterpret_cast<char*>(font_.copy.data()), size)) {
        throw std::runtime_error("font '" + fontFile + "' cannot be read");
    }
    font_.bytes = font_.copy.data();
    font_.size = font_.copy.size();
}

// A throw here skips ~FontAtlas but still destroys font_, which unmaps the file; both throws come
// before the texture is made.
FontAtlas::FontAtlas(const std::string& fontFile) : info_(std::make_unique<stbtt_fontinfo>()) {
    Load(fontFile);
    int offset = stbtt_GetFontOffsetForIndex(font_.bytes, 0);
    if (offset < 0 || !stbtt_InitFont(info_.get(), font_.bytes, offset)) {
        throw std::runtime_error("font '" + fontFile + "' is no TrueType font");
    }
    // The scale makes ascent minus descent fill kBasePixels: with 1900 and -500 font units it is
    // 48 / 2400 = 0.02, giving 38 pixels above the baseline and 10 below.
    scale_ = stbtt_ScaleForPixelHeight(info_.get(), kBasePixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &gap);
    ascent_ = ascent * scale_;
    descent_ = descent * scale_;
    lineGap_ = gap * scale_;

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<unsigned char> empty(static_cast<std::size_t>(size_) * size_, 0);
    // Rows are tightly packed, one byte a texel; with GL's default alignment of 4, widths not
    // divisible by 4 would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    penX_ = penY_ = 1;
    OpenCache(fontFile);
}

// An early return leaves cacheFile_ empty, which FieldOf and the destructor take as keeping
// nothing.
void FontAtlas::OpenCache(const std::string& fontFile) {
#ifndef __EMSCRIPTEN__
    const std::string& data = Paths::DataPath();
    std::optional<GlyphCacheFile::Key> key = GlyphCacheFile::KeyOf(fontFile, kBasePixels, kPadding);
    if (data.empty() || !key) {
        return;
    }
    cacheKey_ = *key;
    cacheFile_ = GlyphCacheFile::PathFor(data + "/" + GlyphCacheFile::kFolder, key->fontPath);
    GlyphCacheFile::Result read = GlyphCacheFile::Read(cacheFile_, cacheKey_);
    // A missing file is normal on a first run and is passed over silently. Every refusal comes
    // with an empty glyph list, so kept_ then starts empty.
    if (!read.refusal.empty() && read.refusal != "none") {
        Log::Warning("glyph cache: " + cacheFile_ + " not used (" + read.refusal +
                     "); its glyphs are rasterised again");
        keptChanged_ = true; // written anew at the end
    }
    kept_ = std::move(read.glyphs);
#else
    (void)fontFile;
#endif
}

FontAtlas::~FontAtlas() {
    glDeleteTextures(1, &texture_);
    std::string error;
    if (keptChanged_ && !cacheFile_.empty() &&
        !GlyphCacheFile::Write(cacheFile_, cacheKey_, kept_, error)) {
        Log::Warning("glyph cache: " + error);
    }
}

bool FontAtlas::Has(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint)) != 0;
}

float FontAtlas::Kerning(char32_t left, char32_t right) const {
    return scale_ * static_cast<float>(stbtt_GetCodepointKernAdvance(
                        info_.get(), static_cast<int>(left), static_cast<int>(right)));
}

FontAtlas::Glyph FontAtlas::Get(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) {
        return it->second;
    }
    // Rasterise may clear glyphs_ when the atlas starts over, so the glyph is built outside the
    // map and entered afterwards.
    Glyph glyph;
    Rasterise(codepoint, glyph);
    return glyphs_.emplace(codepoint, glyph).first->second;
}

// The result refers either into kept_ or to `made`, so the caller's `made` must live as long as
// the result is used.
const GlyphCacheFile::Glyph& FontAtlas::FieldOf(char32_t codepoint, GlyphCacheFile::Glyph& made) {
    if (auto it = kept_.find(codepoint); it != kept_.end()) {
        return it->second;
    }
    int index = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), index, &advance, &bearing);
    made.advance = advance * scale_;
    int width = 0, height = 0, xoff = 0, yoff = 0;
    // The outline lies at 128 and the value falls by 128 / 6, about 21.3, per pixel outwards: 3
    // pixels out it is 64, at the padding's edge 0. A glyph without an outline gives no field, so
    // its sizes stay 0.
    unsigned char* sdf = stbtt_GetGlyphSDF(info_.get(), scale_, index, kPadding, 128,
                                           128.0f / kPadding, &width, &height, &xoff, &yoff);
    if (sdf && width > 0 && height > 0) {
        made.x = xoff;
        made.y = yoff;
        made.width = width;
        made.height = height;
        made.field.assign(sdf, sdf + static_cast<std::size_t>(width) * height);
    }
    if (sdf) {
        stbtt_FreeSDF(sdf, nullptr);
    }
    // Without a cache, or once it is full, the field serves this one upload and is not kept.
    if (cacheFile_.empty() || kept_.size() >= GlyphCacheFile::kMostGlyphs) {
        return made;
    }
    keptChanged_ = true;
    return kept_.emplace(codepoint, std::move(made)).first->second;
}

void FontAtlas::Rasterise(char32_t codepoint, Glyph& glyph) {
    GlyphCacheFile::Glyph made;
    const GlyphCacheFile::Glyph& field = FieldOf(codepoint, made);
    glyph.advance = field.advance;
    const int width = field.width, height = field.height;
    const int xoff = field.x, yoff = field.y;
    if (width <= 0 || height <= 0) {
        return;
    }
    // One texel stays free between glyphs so that linear filtering does not mix neighbours. In a
    // 512 texture with the pen at 480, a field 40 wide needs 521, so it opens a new row below the
    // tallest glyph of the last.
    if (penX_ + width + 1 > size_) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + height + 1 > size_ && size_ < kAtlasSize) {
        Grow(); // the new rows are twice as long
    }
    if (penY_ + height + 1 > size_) {
        // Full: start over. The glyphs drawn this frame may show garbage once;
        // real screens need a small share of the atlas.
        glyphs_.clear();
        penX_ = penY_ = 1;
        rowHeight_ = 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, width, height, GL_RED, GL_UNSIGNED_BYTE,
                    field.field.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    glyph.visible = true;
    glyph.x0 = static_cast<float>(xoff);
    glyph.y0 = static_cast<float>(yoff);
    glyph.x1 = static_cast<float>(xoff + width);
    glyph.y1 = static_cast<float>(yoff + height);
    glyph.u0 = static_cast<float>(penX_);
    glyph.v0 = static_cast<float>(penY_);
    glyph.u1 = static_cast<float>(penX_ + width);
    glyph.v1 = static_cast<float>(penY_ + height);
    penX_ += width + 1;
    rowHeight_ = std::max(rowHeight_, height);
}

// The texels kept through a copy: the atlas read into a texture of its old
// size, the atlas made anew at twice the size (glyph coordinates are texels,
// so they hold), the copy written back into its top left corner.
void FontAtlas::Grow() {
    const int old = size_;
    // A glyph may be asked for while the caller draws into its own framebuffer, so the bindings
    // are noted here and put back at the end.
    GLint readBinding = 0, drawBinding = 0, textureBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding);
    GLuint copy = 0, framebuffer = 0;
    glGenTextures(1, &copy);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);

    glBindTexture(GL_TEXTURE_2D, copy);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, old, old, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // glCopyTexSubImage2D copies from the read framebuffer into the bound texture: the atlas is
    // the source here, the copy on the way back.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, old, old);

    size_ = old * 2;
    std::vector<unsigned char> empty(static_cast<std::size_t>(size_) * size_, 0);
    // New storage under the same name drops the texels but keeps the filter and wrap settings, and
    // texture() keeps its value. The zeros make the new area read as far outside a glyph.
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, old, old);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureBinding));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &copy);
}

TextMetrics FontAtlas::MetricsAt(float pixels) {
    const float scale = pixels / kBasePixels;
    TextMetrics metrics;
    // Measuring goes through Get, so laying out text may rasterise and upload glyphs and even grow
    // the atlas. At 24 pixels the scale is 0.5, halving each value held at 48.
    metrics.advance = [this, scale](char32_t c) { return Get(c).advance * scale; };
    metrics.kerning = [this, scale](char32_t a, char32_t b) { return Kerning(a, b) * scale; };
    metrics.ascent = ascent_ * scale;
    metrics.descent = descent_ * scale;
    metrics.lineGap = lineGap_ * scale;
    return metrics;
}

} // namespace ph
