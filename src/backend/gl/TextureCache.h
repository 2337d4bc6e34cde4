#pragma once
// GL textures of sprites, uploaded on first use and kept while the sprite
// lives (keyed by Sprite::version). Also a 1 × 1 white texture for plain
// colours.

#include "platform/ui/Sprite.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ph {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The sprite's texture: rows stored as the sprite has them (top row first),
    // so v = 0 is the top of the picture. Mipmapped, clamped at the edges.
    GLuint Get(const std::shared_ptr<const Sprite>& sprite);
    GLuint white() const { return white_; }
    // Deletes the textures of sprites that are gone.
    void DropExpired();
    std::size_t size() const { return textures_.size(); }
    // Sprite textures uploaded so far (a texture name may be reused for another picture).
    std::uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;
        GLuint texture = 0;
    };
    std::unordered_map<std::uint64_t, Entry> textures_;
    GLuint white_ = 0;
    std::uint64_t uploads_ = 0;
};

} // namespace ph
