#pragma once
// Batched 2D triangles in screen pixels (origin lower-left, y up) for the user
// interface: textured and tinted, or distance-field text. A change of
// texture, kind or clip rectangle ends a batch; Flush draws what is pending,
// in the order added, from one upload of all the pending vertices into a
// buffer that only grows.

#include "backend/GlProgram.h"
#include "platform/base/Math.h"

#include <optional>
#include <vector>

namespace ph {

struct UiVertex {
    Vec2 position; // pixels
    Vec2 uv;       // texture coordinates, v = 0 at the top of the picture
    Color color;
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

    // Starts a frame of width × height pixels: blending on, depth off.
    void Begin(int width, int height, int originX = 0, int originY = 0);
    // Appends triangles (three vertices each).
    void Add(const UiVertex* vertices, std::size_t count, GLuint texture, Kind kind);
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

    std::size_t drawCalls() const { return drawCalls_; }
    // Pixels covered by the triangles added since Begin, inside their clip
    // rectangle and the drawing area (overlaps counted each time): the
    // fragment work of the frame's interface. Exact for axis-aligned quads.
    double pixelsCovered() const { return pixelsCovered_; }

private:
    // Vertices [first, first + count) of the pending ones, drawn alike.
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        GLuint texture = 0;
        Kind kind = Kind::Image;
        std::optional<ClipRect> clip;
    };

    GlProgram program_;
    GLint kindLocation_ = -1;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0; // vertices the buffer holds
    std::vector<UiVertex> vertices_;
    std::vector<Run> runs_;
    std::optional<ClipRect> clip_;
    int width_ = 1, height_ = 1;
    int originX_ = 0, originY_ = 0; // of the drawing area in the framebuffer
    std::size_t drawCalls_ = 0;
    double pixelsCovered_ = 0;
};

} // namespace ph
