/*
 * Decodes a picture held in memory to RGBA with stb_image, whose code is compiled in here. The
 * previous picture is cleared first, so a failed call leaves the object empty.
 */
#include "importing/TextureImage.h"

// The decoder's functions, static to this file, PNG and JPEG only.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <limits>

namespace ph {

bool TextureImage::Decode(const std::string& bytes) {
    width = height = 0;
    rgba.clear();
    // stb_image takes the length as an int, so longer data is refused, not cut.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        return false;
    }
    if (w > 0 && h > 0) {
        width = w;
        height = h;
        rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    }
    stbi_image_free(pixels);
    return width > 0;
}

} // namespace ph
