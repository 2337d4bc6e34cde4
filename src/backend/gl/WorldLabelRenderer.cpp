/*
 * Projects the points of world labels to the screen and draws their text there, halo first,
 * through a UiBatch of its own. Draw goes through the enabled label sets, takes each text's glyph
 * positions from LineOf, scales them to the wanted pixel size and adds the quads. Changed flattens
 * the camera matrix and the labels into a list of floats; Draw stores that list, and later calls
 * of Changed compare against it. LineOf needs a font, which Draw checks before calling it.
 */
#include "backend/gl/WorldLabelRenderer.h"

#include "backend/text/FontAtlas.h"
#include "backend/text/Utf8.h"
#include "platform/3d/WorldLabels.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <cmath>

namespace ph {

// The text alone is the key, because the layout is made at the base size and scaled by the caller,
// so labels of different sizes share one entry.
const WorldLabelRenderer::Line& WorldLabelRenderer::LineOf(const std::string& text) {
    auto [it, added] = lines_.try_emplace(text);
    if (added) {
        const TextMetrics metrics = font_->MetricsAt(FontAtlas::kBasePixels);
        const std::u32string line = Utf8::Decode(text);
        it->second.width = TextLayout::LineWidth(line, metrics);
        float pen = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            it->second.glyphs.push_back({line[i], Vec2(pen, 0)});
            pen += metrics.advance(line[i]);
            // Kerning is optional and applies between two characters, so the last one adds none.
            // Advances of 10 and 12 with a kerning of -1 put the pens at 0 and 9.
            if (metrics.kerning && i + 1 < line.size()) {
                pen += metrics.kerning(line[i], line[i + 1]);
            }
        }
    }
    return it->second;
}

// Rebuilds signature_ as a side effect, which Draw relies on. The list starts with 16 matrix
// values, so before the first Draw it differs from the empty drawnSignature_ and the answer is
// true.
bool WorldLabelRenderer::Changed(Engine& engine, const Mat4& viewProjection) {
    signature_.clear();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            signature_.push_back(viewProjection[column][row]);
        }
    }
    engine.ForEachComponent<WorldLabels>([&](WorldLabels* set) {
        if (!set->enabled) {
            return;
        }
        for (const WorldLabel& label : set->labels) {
            // The length goes in ahead of the characters so that the end of one text cannot be
            // mistaken for the start of the next label. A label takes 13 floats plus one for each
            // byte of its text: 15 for "42".
            signature_.insert(signature_.end(),
                              {label.position.x, label.position.y, label.position.z,
                               label.fontPixels, label.color.r, label.color.g, label.color.b,
                               label.color.a, label.halo.r, label.halo.g, label.halo.b,
                               label.halo.a, static_cast<float>(label.text.size())});
            for (char c : label.text) {
                // Going through unsigned char gives values from 0 to 255 on every platform, all of
                // them exact as floats.
                signature_.push_back(static_cast<float>(static_cast<unsigned char>(c)));
            }
        }
    });
    return signature_ != drawnSignature_;
}

void WorldLabelRenderer::Draw(Engine& engine, int width, int height, const Mat4& viewProjection,
                              int originX, int originY) {
    drawn_ = 0;
    // Called for the signature it leaves, not for its answer. This comes before the early return,
    // so a Draw that has no font or no area still counts as the last one.
    Changed(engine, viewProjection);
    drawnSignature_ = signature_;
    if (!font_ || width < 1 || height < 1) {
        return;
    }
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    // Label sizes are in pixels of the engine's screen; the drawing area may differ.
    const float toArea = engine.screenSize.x > 0.0f ? screen.x / engine.screenSize.x : 1.0f;
    bool begun = false;
    const Vec2 offsets[8] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                             {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    engine.ForEachComponent<WorldLabels>([&](WorldLabels* set) {
        if (!set->enabled || set->labels.empty()) {
            return;
        }
        for (const WorldLabel& label : set->labels) {
            const Vec4 clip = viewProjection * Vec4(label.position, 1.0f);
            // The test on w comes before the division below, which needs it positive and not close
            // to zero.
            if (clip.w <= 1e-6f || label.text.empty() || label.fontPixels <= 0.0f) {
                continue;
            }
            // Begun at the first label that passes the tests, so a frame without one leaves the
            // batch untouched, and End is skipped too.
            if (!begun) {
                batch_.Begin(width, height, originX, originY);
                begun = true;
            }
            const Vec2 centre = (Vec2(clip.x, clip.y) / clip.w * 0.5f + 0.5f) * screen;
            const float pixels = label.fontPixels * toArea;
            const float scale = pixels / FontAtlas::kBasePixels;
            const Line& line = LineOf(label.text);
            // Centred on the point: a digit stands about 0.72 of the font size
            // above its baseline.
            const Vec2 pen0(centre.x - line.width * scale * 0.5f, centre.y - pixels * 0.36f);
            const float haloStep = std::max(1.0f, pixels * kHaloShare);
            // The halo is drawn in one quad a glyph (UiVertex::halo) where the
            // distance field's padding round the glyph holds it (from 8 pixels
            // up); below that its eight copies are drawn one by one. In one
            // quad it differs from the copies by a few 255ths at most where
            // a copy would reach past the quad.
            const bool oneQuad = haloStep <= FontAtlas::kPadding * scale;
            // Emptied for each label, not once a frame, so that a later label's halo and glyphs
            // both lie over an earlier label.
            vertices_.clear();
            haloVertices_.clear();
            for (const PlacedGlyph& placed : line.glyphs) {
                FontAtlas::Glyph g = font_->Get(placed.codepoint);
                if (!g.visible) {
                    continue;
                }
                const Vec2 pen = pen0 + placed.pen * scale;
                const Vec2 lo(pen.x + g.x0 * scale, pen.y - g.y1 * scale);
                const Vec2 hi(pen.x + g.x1 * scale, pen.y - g.y0 * scale);
                const Vec2 corners[4] = {lo, Vec2(lo.x, hi.y), hi, Vec2(hi.x, lo.y)};
                const Vec2 uv[4] = {Vec2(g.u0, g.v1), Vec2(g.u0, g.v0), Vec2(g.u1, g.v0),
                                    Vec2(g.u1, g.v1)};
                for (int i : {0, 1, 2, 0, 2, 3}) {
                    vertices_.push_back({corners[i], uv[i], label.color});
                }
                if (label.halo.a > 0.0f && oneQuad) {
                    // The eight copies in the glyph's own quad, whose padding holds them.
                    for (int i : {0, 1, 2, 0, 2, 3}) {
                        haloVertices_.push_back({corners[i], uv[i], label.halo, haloStep});
                    }
                } else if (label.halo.a > 0.0f) {
                    for (const Vec2& o : offsets) {
                        for (int i : {0, 1, 2, 0, 2, 3}) {
                            // The halo field is left at 0, so these are ordinary glyph quads in
                            // the halo's colour, 48 vertices a glyph instead of 6.
                            haloVertices_.push_back({corners[i] + o * haloStep, uv[i], label.halo});
                        }
                    }
                }
            }
            // Halos go in before the glyphs so that the text stays on top; there are none when the
            // halo's alpha is 0.
            if (!haloVertices_.empty()) {
                batch_.Add(haloVertices_.data(), haloVertices_.size(), font_->texture(),
                           UiBatch::Kind::Text);
            }
            batch_.Add(vertices_.data(), vertices_.size(), font_->texture(), UiBatch::Kind::Text);
            ++drawn_;
        }
    });
    if (begun) {
        batch_.End();
    }
}

} // namespace ph
