/*
 * Collects interface triangles, joins them into few draw calls and leaves out what opaque
 * rectangles hide. Begin sets the drawing area and empties the lists; Add records triangles as a
 * piece belonging to a run, which shares one texture, kind and clip; Flush cuts away covered
 * parts, gathers the pieces run by run in the vertex buffer and draws; End flushes and resets
 * state. Pieces stay in the order added, which is the painting order, and a run may take in later
 * triangles only where that changes no overlap. The last flushed lists are kept for comparison
 * with a new frame.
 */
#include "backend/gl/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace ph {

namespace {

// [SECTION] Shaders

const char* kVertex = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aHalo;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vHalo;
void main() {
    vUv = aUv;
    vColor = aColor;
    vHalo = aHalo;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Images: the texture times the colour. A program of its own, so that the
// pixels of pictures and panels (most of the interface) do not go through
// the text's steps.
const char* kImageFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Text: the red channel is a distance field with the glyph's edge at 0.5; the
// texture coordinates are the atlas's texels (FontAtlas grows in place). A
// halo's copy moved by d pixels shows here the glyph d pixels back, whose
// texture coordinates the screen derivatives give; the copies' coverages
// combine as blending them one over another would.
const char* kTextFragment = R"(in vec2 vUv;
in vec4 vColor;
in float vHalo;
uniform sampler2D uTexture;
out vec4 fragColor;
float Coverage(vec2 uv) {
    float distance = texture(uTexture, uv / vec2(textureSize(uTexture, 0))).r;
    float edge = max(fwidth(distance) * 0.75, 1e-4);
    return smoothstep(0.5 - edge, 0.5 + edge, distance);
}
void main() {
    if (vHalo <= 0.0) {
        fragColor = vec4(vColor.rgb, vColor.a * Coverage(vUv));
        return;
    }
    const vec2 offsets[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0),
                                    vec2(0.0, -1.0), vec2(0.7, 0.7), vec2(-0.7, 0.7),
                                    vec2(0.7, -0.7), vec2(-0.7, -0.7));
    vec2 perX = dFdx(vUv);
    vec2 perY = dFdy(vUv);
    float through = 1.0;
    for (int i = 0; i < 8; ++i) {
        vec2 back = (offsets[i].x * perX + offsets[i].y * perY) * vHalo;
        through *= 1.0 - vColor.a * Coverage(vUv - back);
    }
    fragColor = vec4(vColor.rgb, 1.0 - through);
}
)";

} // namespace

// [SECTION] The vertex buffer and the start of a frame

UiBatch::UiBatch()
    : programs_{GlProgram("ui image", kVertex, kImageFragment),
                GlProgram("ui text", kVertex, kTextFragment)} {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The offsets follow UiVertex by offsetof, but locations 0 to 3 have to stay in step with the
    // vertex shader.
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, halo)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

UiBatch::~UiBatch() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// The area is at least 1 x 1 because the vertex shader divides by it. The flushed copies are left
// alone, so that the new frame can be compared with them. The counters restart only here and add
// up over several flushes.
void UiBatch::Begin(int width, int height, int originX, int originY) {
    originX_ = originX;
    originY_ = originY;
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    vertices_.clear();
    pieces_.clear();
    runs_.clear();
    clip_.reset();
    drawCalls_ = 0;
    pixelsCovered_ = 0;
    quads_ = 0;
    hidden_ = false;
}

// The flushed lists hold geometry already cut by HideCovered, so that has to run on the new frame
// first, or a frame with covered parts looks changed when it is not. The sizes are compared before
// memcmp, which reads the same number of bytes from both lists. Pixel contents are not looked at:
// a texture filled anew under its old name goes unnoticed.
bool UiBatch::SameAsFlushed() const {
    const int area[4] = {originX_, originY_, width_, height_};
    return flushedAny_ && std::equal(area, area + 4, flushedArea_) && runs_ == flushedRuns_ &&
           pieces_ == flushedPieces_ && vertices_.size() == flushedVertices_.size() &&
           (vertices_.empty() || std::memcmp(vertices_.data(), flushedVertices_.data(),
                                             vertices_.size() * sizeof(UiVertex)) == 0);
}

// [SECTION] Adding triangles: runs of one texture, kind and clip

void UiBatch::Add(const UiVertex* vertices, std::size_t count, GLuint texture, Kind kind,
                  bool opaque) {
    if (count == 0) {
        return;
    }
    hidden_ = false;
    // What can show: the drawing area inside the clip rectangle.
    float x0 = 0, y0 = 0, x1 = static_cast<float>(width_), y1 = static_cast<float>(height_);
    if (clip_) {
        x0 = std::max(x0, static_cast<float>(clip_->x));
        y0 = std::max(y0, static_cast<float>(clip_->y));
        x1 = std::min(x1, static_cast<float>(clip_->x + clip_->width));
        y1 = std::min(y1, static_cast<float>(clip_->y + clip_->height));
    }
    Vec2 boxLo = vertices[0].position, boxHi = vertices[0].position;
    for (std::size_t i = 1; i < count; ++i) {
        boxLo = glm::min(boxLo, vertices[i].position);
        boxHi = glm::max(boxHi, vertices[i].position);
    }
    if (boxHi.x <= x0 || boxLo.x >= x1 || boxHi.y <= y0 || boxLo.y >= y1) {
        return; // wholly outside (a panel slid off the screen): nothing to draw
    }
    // Boxes are kept clamped to what can show, so parts that the clip removes neither block a join
    // in RunFor nor hide anything in HideCovered.
    boxLo = glm::max(boxLo, Vec2(x0, y0));
    boxHi = glm::min(boxHi, Vec2(x1, y1));
    const std::size_t run = RunFor(texture, kind, boxLo, boxHi);
    // The run's box grows around all its pieces. That is coarse: it may refuse a join that would
    // have been possible, but does not allow a wrong one.
    runs_[run].count += count;
    runs_[run].lo = glm::min(runs_[run].lo, boxLo);
    runs_[run].hi = glm::max(runs_[run].hi, boxHi);
    // The caller's flag speaks for the texture, which is not examined here. Looking at one
    // vertex's alpha is enough, since PlainRectangle has found all six colours equal.
    const bool rect = PlainRectangle(vertices, count);
    // A colour that lets what is below show through covers nothing, whatever the caller said.
    const bool covers = opaque && rect && vertices[0].color.a >= 1.0f;
    // The piece is recorded before its vertices are appended, as the list's present size is where
    // they will start.
    pieces_.push_back(Piece{run, vertices_.size(), count, rect, covers, boxLo, boxHi});
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    quads_ += count / 6;

    // Each triangle's share of its box that lies inside the clip and the area.
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        const Vec2 a = vertices[i].position, b = vertices[i + 1].position,
                   c = vertices[i + 2].position;
        const Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        const float boxArea = (hi.x - lo.x) * (hi.y - lo.y);
        const float inside = std::max(0.0f, std::min(hi.x, x1) - std::max(lo.x, x0)) *
                             std::max(0.0f, std::min(hi.y, y1) - std::max(lo.y, y0));
        // A triangle of area 5000 with half its box inside counts as 2500. For a single triangle
        // this is an estimate, but the two halves of an upright rectangle add up to exactly its
        // visible area. Flat boxes are skipped, as they would divide by zero.
        if (boxArea > 0.0f) {
            const float area =
                0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
            pixelsCovered_ += static_cast<double>(area * inside / boxArea);
        }
    }
}

// Looks back from the newest run, over at most kLookBack of them, for one the triangles can join.
// After image A and text B, an image C with A's texture and clip joins A if its box misses B's,
// which saves a draw call; if it overlaps B, it opens a third run so that it is still painted
// above the text.
std::size_t UiBatch::RunFor(GLuint texture, Kind kind, Vec2 lo, Vec2 hi) {
    // Joining an earlier run draws the triangles before every run after it:
    // none of those may reach under them (edges that only touch share no pixel).
    const std::size_t oldest = runs_.size() > kLookBack ? runs_.size() - kLookBack : 0;
    for (std::size_t r = runs_.size(); r-- > oldest;) {
        const Run& run = runs_[r];
        // Tested before the overlap, because overlapping the matching run itself does no harm:
        // triangles within a run keep the order they were added in.
        if (run.texture == texture && run.kind == kind && run.clip == clip_) {
            return r;
        }
        const bool overlaps =
            run.lo.x < hi.x && lo.x < run.hi.x && run.lo.y < hi.y && lo.y < run.hi.y;
        if (overlaps) {
            break;
        }
    }
    // The count starts at zero because Add increases it right after; the start offset is worked
    // out in Flush.
    runs_.push_back(Run{0, 0, texture, kind, clip_, lo, hi});
    return runs_.size() - 1;
}

// Accepts only two triangles that exactly tile an upright box, in one colour and with u depending
// on x alone and v on y alone. HideCovered relies on this: such a rectangle can be cut into
// smaller ones without changing how it looks. The comparisons are exact, so a slightly rotated
// quad fails.
bool UiBatch::PlainRectangle(const UiVertex* v, std::size_t count) {
    if (count != 6) {
        return false;
    }
    Vec2 lo = v[0].position, hi = v[0].position;
    for (std::size_t i = 1; i < 6; ++i) {
        lo = glm::min(lo, v[i].position);
        hi = glm::max(hi, v[i].position);
    }
    // The negated form also turns away NaN extents. HideCovered later divides by these extents, so
    // neither may be zero.
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        return false;
    }
    // Each vertex a corner, in one colour; the texture coordinate u the same
    // along each vertical side, v along each horizontal one.
    float u[2] = {0, 0}, w[2] = {0, 0};
    bool seenU[2] = {false, false}, seenV[2] = {false, false};
    for (std::size_t i = 0; i < 6; ++i) {
        const Vec2 p = v[i].position;
        const bool onLo[2] = {p.x == lo.x, p.y == lo.y};
        if ((!onLo[0] && p.x != hi.x) || (!onLo[1] && p.y != hi.y) ||
            !ColorExactlyEqual(v[i].color, v[0].color)) {
            return false;
        }
        const int side = onLo[0] ? 0 : 1, row = onLo[1] ? 0 : 1;
        // The first vertex on a side sets the coordinate that later ones there must repeat. A
        // picture turned by 90 degrees fails, since its u changes along a vertical side.
        if ((seenU[side] && u[side] != v[i].uv.x) || (seenV[row] && w[row] != v[i].uv.y)) {
            return false;
        }
        u[side] = v[i].uv.x;
        w[row] = v[i].uv.y;
        seenU[side] = seenV[row] = true;
    }
    // Two triangles of three corners each tile the box when the corners they
    // leave out are opposite ones.
    Vec2 missing[2];
    for (int t = 0; t < 2; ++t) {
        bool corner[2][2] = {{false, false}, {false, false}};
        for (int i = 0; i < 3; ++i) {
            const Vec2 p = v[t * 3 + i].position;
            corner[p.x == lo.x ? 0 : 1][p.y == lo.y ? 0 : 1] = true;
        }
        int found = 0;
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                if (!corner[x][y]) {
                    missing[t] = Vec2(x, y);
                    ++found;
                }
            }
        }
        // Three different corners leave out exactly one; a repeated corner leaves out more, and
        // the triangle is then flat.
        if (found != 1) {
            return false;
        }
    }
    // With corners numbered around the box, triangles 0-1-2 and 0-2-3 leave out 3 and 1, which are
    // opposite. If both left out the same or neighbouring corners, the triangles would overlap and
    // leave a gap.
    return missing[0].x != missing[1].x && missing[0].y != missing[1].y;
}

// Starts each plain rectangle as a single box and subtracts every later opaque piece that overlaps
// it; the remaining boxes replace it as quads. It changes the counts of the runs, so it has to
// come before Flush derives offsets from them. Every rectangle may be held against all later
// pieces, so the work can grow with the square of their number.
void UiBatch::HideCovered() {
    if (hidden_) {
        return;
    }
    hidden_ = true;
    // More pieces than this round what covers a rectangle: it is drawn whole.
    constexpr std::size_t kMostPieces = 32;
    // Working lists kept as members, so that their storage is reused from one frame to the next.
    std::vector<Box>& boxes = boxes_;
    std::vector<Box>& next = nextBoxes_;
    kept_.clear();
    keptPieces_.clear();
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const UiVertex* v = vertices_.data() + piece.first;
        bool cut = false;
        if (piece.rect) {
            boxes.assign(1, Box{piece.lo, piece.hi});
            // Only pieces added later are painted above this one. The search ends early once
            // nothing of the rectangle is left.
            for (std::size_t j = i + 1; j < pieces_.size() && !boxes.empty(); ++j) {
                const Piece& over = pieces_[j];
                if (!over.opaque || over.lo.x >= piece.hi.x || over.hi.x <= piece.lo.x ||
                    over.lo.y >= piece.hi.y || over.hi.y <= piece.lo.y) {
                    continue;
                }
                next.clear();
                for (const Box& b : boxes) {
                    if (over.lo.x >= b.hi.x || over.hi.x <= b.lo.x || over.lo.y >= b.hi.y ||
                        over.hi.y <= b.lo.y) {
                        next.push_back(b);
                        continue;
                    }
                    // Below and above it, then left and right of it between.
                    const float y0 = std::max(b.lo.y, over.lo.y), y1 = std::min(b.hi.y, over.hi.y);
                    // A box from 0 to 100 both ways under one spanning x 20 to 60 and y 30 to 50
                    // leaves strips at y 0 to 30 and 50 to 100 over the full width, and between
                    // them x 0 to 20 and 60 to 100. The parts do not overlap, so a translucent
                    // rectangle is not blended twice anywhere.
                    if (b.lo.y < over.lo.y) {
                        next.push_back(Box{b.lo, Vec2(b.hi.x, over.lo.y)});
                    }
                    if (over.hi.y < b.hi.y) {
                        next.push_back(Box{Vec2(b.lo.x, over.hi.y), b.hi});
                    }
                    if (b.lo.x < over.lo.x) {
                        next.push_back(Box{Vec2(b.lo.x, y0), Vec2(over.lo.x, y1)});
                    }
                    if (over.hi.x < b.hi.x) {
                        next.push_back(Box{Vec2(over.hi.x, y0), Vec2(b.hi.x, y1)});
                    }
                }
                boxes.swap(next);
                cut = true;
                if (boxes.size() > kMostPieces) {
                    cut = false;
                    break;
                }
            }
        }
        Piece kept = piece;
        // The piece moves to a new place in the kept list, so its start is taken from that list's
        // size before copying.
        kept.first = kept_.size();
        if (!cut) {
            kept_.insert(kept_.end(), v, v + piece.count);
            keptPieces_.push_back(kept);
            continue;
        }
        // The rectangle's texture coordinates at its corners, carried to each box's.
        Vec2 lo = v[0].position, hi = v[0].position;
        // The limits come from the vertices and not from the piece's box, which is clamped to the
        // clip and would shift the picture.
        for (std::size_t k = 1; k < 6; ++k) {
            lo = glm::min(lo, v[k].position);
            hi = glm::max(hi, v[k].position);
        }
        Vec2 uvLo(0), uvHi(0);
        for (std::size_t k = 0; k < 6; ++k) {
            (v[k].position.x == lo.x ? uvLo : uvHi).x = v[k].uv.x;
            (v[k].position.y == lo.y ? uvLo : uvHi).y = v[k].uv.y;
        }
        // Linear between the corners: in a rectangle from x 0 to 100 with u from 0 to 0.8, x = 25
        // gives u = 0.2. Mirrored pictures work too, as uvHi may be smaller than uvLo.
        auto uvAt = [&](Vec2 p) { return uvLo + (p - lo) / (hi - lo) * (uvHi - uvLo); };
        // Takes off the visible area that Add counted for the rectangle; the loop then adds back
        // what each remaining box covers.
        pixelsCovered_ -=
            static_cast<double>((piece.hi.x - piece.lo.x) * (piece.hi.y - piece.lo.y));
        for (const Box& b : boxes) {
            const Vec2 corners[4] = {b.lo, Vec2(b.lo.x, b.hi.y), b.hi, Vec2(b.hi.x, b.lo.y)};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                kept_.push_back(UiVertex{corners[k], uvAt(corners[k]), v[0].color});
            }
            pixelsCovered_ += static_cast<double>((b.hi.x - b.lo.x) * (b.hi.y - b.lo.y));
        }
        // This is zero for a wholly covered rectangle. The piece and its run stay in the lists
        // even so, since pieces refer to runs by index.
        kept.count = boxes.size() * 6;
        runs_[piece.run].count -= piece.count;
        runs_[piece.run].count += kept.count;
        quads_ = quads_ - 1 + boxes.size();
        keptPieces_.push_back(kept);
    }
    vertices_.swap(kept_);
    pieces_.swap(keptPieces_);
}

// The corners have to go around the quad, as the two triangles share the diagonal from 0 to 2.
void UiBatch::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, GLuint texture,
                      Kind kind) {
    UiVertex v[6];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        v[i] = UiVertex{corners[order[i]], uvs[order[i]], color};
    }
    Add(v, 6, texture, kind);
}

// Affects only triangles added afterwards; existing runs keep the clip they were opened with, so
// no flush is needed.
void UiBatch::SetClip(const std::optional<ClipRect>& clip) {
    clip_ = clip;
}

// [SECTION] Drawing the runs

void UiBatch::Flush() {
    HideCovered();
    const int area[4] = {originX_, originY_, width_, height_};
    std::copy(area, area + 4, flushedArea_);
    flushedAny_ = true;
    // An empty frame counts as flushed too: with the copies cleared, another empty one of the same
    // area compares equal. No GL state is touched in this case.
    if (runs_.empty()) {
        flushedVertices_.clear();
        flushedPieces_.clear();
        flushedRuns_.clear();
        return;
    }
    glViewport(originX_, originY_, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniform values belong to a program, so each of them needs its own, set while it is in use.
    for (GlProgram& program : programs_) {
        program.Use();
        glUniform2f(program.Uniform("uScreen"), static_cast<float>(width_),
                    static_cast<float>(height_));
        glUniform1i(program.Uniform("uTexture"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vertices_.size() > capacity_) {
        // Grows to the next power of two; the storage is then kept.
        std::size_t capacity = 1024;
        while (capacity < vertices_.size()) {
            capacity *= 2;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(UiVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        capacity_ = capacity;
    }
    // The pieces gathered run by run, each run's in the order added.
    cursors_.resize(runs_.size());
    // Run counts of 12, 0 and 6 give starts of 0, 12 and 12. Each cursor begins at its run's start
    // and moves on as pieces are copied, so the counts must equal the sums over the pieces, as Add
    // and HideCovered keep them.
    std::size_t offset = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        runs_[r].first = offset;
        cursors_[r] = offset;
        offset += runs_[r].count;
    }
    upload_.resize(vertices_.size());
    for (const Piece& piece : pieces_) {
        std::copy_n(vertices_.begin() + static_cast<std::ptrdiff_t>(piece.first), piece.count,
                    upload_.begin() + static_cast<std::ptrdiff_t>(cursors_[piece.run]));
        cursors_[piece.run] += piece.count;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload_.size() * sizeof(UiVertex)),
                    upload_.data());
    // The state last set is remembered, so that runs sharing it do not set it again. These
    // starting values say nothing about what GL has bound, which is why the first run sets all
    // three.
    std::optional<ClipRect> scissor;
    int kind = -1;
    GLuint texture = 0;
    bool first = true;
    for (const Run& run : runs_) {
        if (first || run.clip != scissor) {
            scissor = run.clip;
            if (scissor) {
                glEnable(GL_SCISSOR_TEST);
                // The scissor is in window coordinates and ignores the viewport, so the origin has
                // to be added here, while the vertices stay relative to the area. Negative sizes
                // become zero because GL rejects them.
                glScissor(scissor->x + originX_, scissor->y + originY_,
                          scissor->width > 0 ? scissor->width : 0,
                          scissor->height > 0 ? scissor->height : 0);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        if (first || static_cast<int>(run.kind) != kind) {
            kind = static_cast<int>(run.kind);
            programs_[kind].Use();
        }
        if (first || run.texture != texture) {
            texture = run.texture;
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (run.count == 0) {
            continue; // all of it covered
        }
        first = false;
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Kept for SameAsFlushed.
    flushedVertices_.swap(vertices_);
    flushedPieces_.swap(pieces_);
    flushedRuns_.swap(runs_);
    // The swaps brought in the lists of the flush before, which have to be emptied; their storage
    // is reused.
    vertices_.clear();
    pieces_.clear();
    runs_.clear();
}

// Scissor, blending and the texture binding are reset even when Flush had nothing to draw. Depth
// testing and face culling stay off after a flush that drew, so later code that needs them has to
// enable them.
void UiBatch::End() {
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    clip_.reset();
}

} // namespace ph
