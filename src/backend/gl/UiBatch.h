#pragma once
// Batched 2D triangles in screen pixels (origin lower-left, y up) for the user
// interface: textured and tinted, or distance-field text. Triangles drawn
// alike (texture, kind and clip rectangle) form a batch, one draw call; Flush
// draws what is pending from one upload of all the pending vertices into a
// buffer that only grows. What is added joins the last batch drawn like it
// when nothing added since that batch lies under it (so a row of buttons,
// each a picture and a label, is two batches, not two a button); otherwise
// it starts a new batch. Where things overlap, the later is drawn on top.
// Triangles wholly outside the drawing area or their clip are left out, and
// so is the part of a plain rectangle (two triangles, one colour, its picture
// stretched along its sides) that a later opaque one covers: it is cut into
// the rectangles round what covers it.

#include "backend/gl/GlProgram.h"
#include "platform/base/Math.h"

#include <optional>
#include <vector>

namespace ph {

struct UiVertex {
    Vec2 position; // pixels
    Vec2 uv;       // texture coordinates, v = 0 at the top of the picture
    Color color;
    // Text: 0 draws the glyph; a width in pixels draws its halo instead, the
    // glyph's shape moved that far in eight directions (right, left, up,
    // down and the four diagonals at 0.7 of it), each copy over the others,
    // in the vertex's colour: what the eight copies drawn one after another
    // would show, in one quad. The copies must stay inside the glyph's quad
    // (a width within the distance field's padding).
    float halo = 0;
};

struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0; // pixels, lower-left origin
    bool operator==(const ClipRect&) const = default;
};

class UiBatch {
public:
    enum class Kind { Image = 0, Text = 1 };

    UiBatch();
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    // Starts a frame of width × height pixels (Flush draws it with blending
    // on, depth off).
    void Begin(int width, int height, int originX = 0, int originY = 0);
    // Appends triangles (three vertices each). `opaque`: every pixel they draw
    // replaces what lies below (the texture has no transparent texel and the
    // colour's alpha is 1), so what was added earlier under a plain rectangle
    // of them need not be drawn.
    void Add(const UiVertex* vertices, std::size_t count, GLuint texture, Kind kind,
             bool opaque = false);
    // A quad from its corners in order lower-left, upper-left, upper-right,
    // lower-right, with the matching texture coordinates.
    void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, GLuint texture,
                 Kind kind);
    // Clips what follows to the rectangle (none: the whole screen).
    void SetClip(const std::optional<ClipRect>& clip);
    // Draws the pending batches (each a draw call).
    void Flush();
    // Flushes and restores the state other passes expect.
    void End();

    // Leaves out the parts of the pending rectangles that later opaque ones
    // cover (Flush does this too; SameAsFlushed compares what is left).
    void HideCovered();
    // Quads (two triangles) pending or drawn by the last Flush, after what was
    // left out.
    std::size_t quads() const { return quads_; }
    // Whether what is pending would draw the same as the last Flush drew: the
    // same vertices in the same runs (texture, kind, clip) into the same area.
    bool SameAsFlushed() const;

    std::size_t drawCalls() const { return drawCalls_; }
    // Pixels covered by the triangles added since Begin, inside their clip
    // rectangle and the drawing area (overlaps counted each time): the
    // fragment work of the frame's interface. Exact for axis-aligned quads.
    double pixelsCovered() const { return pixelsCovered_; }

private:
    // Triangles drawn alike in one call, and the box round all of them.
    struct Run {
        std::size_t first = 0; // of its vertices in the upload (set by Flush)
        std::size_t count = 0;
        GLuint texture = 0;
        Kind kind = Kind::Image;
        std::optional<ClipRect> clip;
        Vec2 lo{0.0f}, hi{0.0f};
        // Alike whatever their place in the upload (which Flush sets).
        bool operator==(const Run& o) const {
            return count == o.count && texture == o.texture && kind == o.kind && clip == o.clip &&
                   lo == o.lo && hi == o.hi;
        }
    };
    // The vertices of one Add, [first, first + count) of vertices_, in a run;
    // a plain rectangle's box as it shows (inside its clip and the area).
    struct Piece {
        std::size_t run = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        bool rect = false;
        bool opaque = false;
        Vec2 lo{0.0f}, hi{0.0f};
        bool operator==(const Piece& o) const {
            return run == o.run && first == o.first && count == o.count;
        }
    };
    // Whether six vertices are a plain rectangle: its corners, one colour, the
    // texture coordinates following x and y apart.
    static bool PlainRectangle(const UiVertex* v, std::size_t count);
    // The run that triangles inside lo .. hi drawn alike join, or a new one.
    std::size_t RunFor(GLuint texture, Kind kind, Vec2 lo, Vec2 hi);
    // How many of the last runs Add looks back through.
    static constexpr std::size_t kLookBack = 8;

    GlProgram programs_[2]; // by Kind
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;       // vertices the buffer holds
    std::vector<UiVertex> vertices_; // in the order added
    std::vector<Piece> pieces_;
    std::vector<Run> runs_;
    std::vector<UiVertex> upload_; // run by run, as drawn
    // What the last Flush drew (SameAsFlushed).
    std::vector<UiVertex> flushedVertices_;
    std::vector<Piece> flushedPieces_;
    std::vector<Run> flushedRuns_;
    int flushedArea_[4] = {0, 0, 0, 0};
    bool flushedAny_ = false;
    std::vector<std::size_t> cursors_;
    std::optional<ClipRect> clip_;
    int width_ = 1, height_ = 1;
    int originX_ = 0, originY_ = 0; // of the drawing area in the framebuffer
    std::size_t drawCalls_ = 0;
    double pixelsCovered_ = 0;
    std::size_t quads_ = 0;
    bool hidden_ = false; // HideCovered has run on what is pending
    // Scratch of HideCovered, kept for its capacity.
    struct Box {
        Vec2 lo, hi;
    };
    std::vector<UiVertex> kept_;
    std::vector<Piece> keptPieces_;
    std::vector<Box> boxes_, nextBoxes_;
};

} // namespace ph
