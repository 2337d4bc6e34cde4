/*
 * Checks that the pixel buffer fits the stated size, makes the pixels opaque, creates the parent
 * directories and has stb write the PNG.
 */
#include "backend/gl/Screenshot.h"

#include <stb_image_write.h>

#include <filesystem>
#include <stdexcept>

namespace ph {

void Screenshot::WritePng(const std::string& path, int width, int height,
                          std::vector<std::uint8_t> rgba) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::runtime_error("screenshot '" + path + "': pixel data does not match " +
                                 std::to_string(width) + " x " + std::to_string(height));
    }
    // The framebuffer's alpha is whatever blending left there; a screenshot is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    // The error code keeps create_directories from throwing and is not looked at: if the directory
    // is missing, the write below fails and its exception names the path.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        throw std::runtime_error("cannot write the screenshot '" + path + "'");
    }
}

} // namespace ph
