#pragma once
// A model's base-colour texture decoded for its colour average at import:
// PNG and JPEG (the formats glTF's core names). The decoder is a copy of its
// own, private to this file: the game's picture decoder (ui/StbImage) reads
// PNG only, on purpose, and stays so. Other formats (KTX2/Basis Universal,
// WebP, DDS) are not decoded: the caller falls back to the colour factor.

#include <string>
#include <vector>

namespace ph {

class TextureImage {
public:
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; // width × height texels, 4 bytes each

    // Decodes PNG or JPEG `bytes`; false (and nothing kept) for anything else
    // or a damaged file.
    bool Decode(const std::string& bytes);
};

} // namespace ph
