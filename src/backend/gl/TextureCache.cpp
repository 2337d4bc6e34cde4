/*
 * Maps a sprite's version to a GL texture, uploaded at the first request. Entries hold the sprite
 * weakly, so the cache keeps no picture alive, but a texture outlasts its sprite until DropExpired
 * is called. A null or empty sprite gets the shared white texture, so Get needs no special case at
 * the caller for those.
 */
#include "backend/gl/TextureCache.h"

#include "backend/gl/MipChain.h"

namespace ph {

namespace {

// Leaves no 2D texture bound on the active unit, so a caller must bind its texture after Get, not
// before.
GLuint Upload(int width, int height, const std::uint8_t* rgba, bool mipmaps) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // The levels made here, not by glGenerateMipmap (see MipChain.h).
        GLint level = 0;
        // Level 0 is the picture itself, so the increment comes first and the first reduced
        // picture becomes level 1.
        for (const MipChain::Level& below : MipChain::Below(width, height, rgba)) {
            glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, below.width, below.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, below.rgba.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; without this line a texture of a single
        // level would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace

TextureCache::TextureCache() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = Upload(1, 1, white, false);
}

TextureCache::~TextureCache() {
    for (auto& [version, entry] : textures_) {
        glDeleteTextures(1, &entry.texture);
    }
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<const Sprite>& sprite) {
    if (!sprite || sprite->width() < 1 || sprite->height() < 1) {
        return white_;
    }
    auto it = textures_.find(sprite->version());
    if (it != textures_.end()) {
        return it->second.texture;
    }
    GLuint texture = Upload(sprite->width(), sprite->height(), sprite->pixels().data(), true);
    ++uploads_;
    textures_.emplace(sprite->version(), Entry{sprite, texture});
    return texture;
}

void TextureCache::DropExpired() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.sprite.expired()) {
            glDeleteTextures(1, &it->second.texture);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ph
