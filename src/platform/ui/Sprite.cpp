#include "platform/ui/Sprite.h"

#include <stb_image.h>

#include <atomic>
#include <climits>
#include <stdexcept>

namespace ph {

namespace {
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
} // namespace

Sprite::Sprite(std::string path, int width, int height, std::vector<std::uint8_t> rgba)
    : path_(std::move(path)), width_(width), height_(height), pixels_(std::move(rgba)),
      version_(NextVersion()) {
    if (width_ <= 0 || height_ <= 0 ||
        pixels_.size() !=
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
        throw std::invalid_argument("sprite " + path_ + ": " + std::to_string(pixels_.size()) +
                                    " bytes do not make " + std::to_string(width_) + "x" +
                                    std::to_string(height_) + " RGBA pixels");
    }
}

std::shared_ptr<const Sprite> Sprite::Decode(const std::vector<std::uint8_t>& bytes,
                                             const std::string& path) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error(path + ": file too large for an image");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size is read from the header before any pixel is decoded.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels) &&
        (width > kMaxSide || height > kMaxSide ||
         static_cast<long long>(width) * height > kMaxPixels)) {
        throw std::runtime_error(path + ": a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels is beyond the limit of " +
                                 std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) +
                                 " and " + std::to_string(kMaxPixels) + " pixels");
    }
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error(path + ": not a readable image (" +
                                 std::string(reason ? reason : "unknown error") + ")");
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(width) *
                                                      static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return std::make_shared<const Sprite>(path, width, height, std::move(pixels));
}

} // namespace ph
