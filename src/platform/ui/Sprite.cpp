/*
 * Turns the bytes of a PNG file into a shared const picture with its border, or takes pixels
 * handed over directly. Decode drops empty image-data chunks, checks the size in the header, lets
 * stb_image produce the pixels, then searches the same chunks for the border text. The
 * constructors check that the pixels match the size and that the border fits, and Decode turns
 * their std::invalid_argument into std::runtime_error, so its callers see one kind of error for a
 * bad file.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <iterator>

#include <stb_image.h>

#include <atomic>
#include <climits>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace ph {

namespace {
// Counts up from 1, and being atomic gives sprites built on different threads different numbers.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
} // namespace

// [SECTION] Pixels

Sprite::Sprite(std::string path, int width, int height, std::vector<std::uint8_t> rgba)
    : path_(std::move(path)), width_(width), height_(height), pixels_(std::move(rgba)),
      version_(NextVersion()) {
    // The signs are tested first because a negative side cast to size_t would become a huge
    // number. The product is then taken in size_t: a 2 x 3 picture needs exactly 24 bytes.
    if (width_ <= 0 || height_ <= 0 ||
        pixels_.size() !=
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
        // The message uses path_ because the parameter has already been moved from.
        throw std::invalid_argument("sprite " + path_ + ": " + std::to_string(pixels_.size()) +
                                    " bytes do not make " + std::to_string(width_) + "x" +
                                    std::to_string(height_) + " RGBA pixels");
    }
}

// The delegated constructor checks the pixels first; the border stays zero until its own check has
// passed.
Sprite::Sprite(std::string path, int width, int height, std::vector<std::uint8_t> rgba, Vec4 border)
    : Sprite(std::move(path), width, height, std::move(rgba)) {
    // The strips may touch but not overlap: in a picture 10 pixels wide, left 4 and right 6 pass,
    // left 5 and right 6 throw.
    if (glm::any(glm::lessThan(border, Vec4(0.0f))) || border.x + border.z > width_ ||
        border.y + border.w > height_) {
        throw std::invalid_argument("sprite " + path_ +
                                    ": its border overlaps itself or is "
                                    "negative (left + right must fit in " +
                                    std::to_string(width_) + " pixels, bottom + top in " +
                                    std::to_string(height_) + ")");
    }
    border_ = border;
}

namespace {

// [SECTION] Decoding PNG files

// The value of the file's tEXt entry `keyword`, or none. Anything that is not
// a well-formed chunk list ends the search (the decoder reports it).
std::optional<std::string> PngText(const std::vector<std::uint8_t>& bytes,
                                   const std::string& keyword) {
    // The chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, its data
    // and a 4-byte checksum, so 12 bytes besides the data.
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        // The length is big-endian: bytes 0, 0, 1, 2 give 258. Each byte is widened to 32 unsigned
        // bits first, so a high top byte is not shifted into a sign bit.
        std::uint32_t length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                               std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > bytes.size() - at - 12) {
            break;
        }
        const std::string type(bytes.begin() + static_cast<long>(at) + 4,
                               bytes.begin() + static_cast<long>(at) + 8);
        if (type == "IDAT" || type == "IEND") {
            break; // the entries that describe the picture come before its data
        }
        if (type == "tEXt") {
            const auto data = bytes.begin() + static_cast<long>(at) + 8;
            const std::string entry(data, data + length);
            // A tEXt entry is its keyword, a zero byte, then the text. The first entry with the
            // keyword wins.
            const std::size_t nul = entry.find('\0');
            if (nul != std::string::npos && entry.compare(0, nul, keyword) == 0 &&
                nul == keyword.size()) {
                return entry.substr(nul + 1);
            }
        }
        at += 12 + length;
    }
    return std::nullopt;
}

// "left bottom right top" in whole pixels.
Vec4 ParseBorder(const std::string& text, const std::string& path) {
    std::istringstream in(text);
    int l = -1, b = -1, r = -1, t = -1;
    std::string rest;
    // Reading `rest` succeeds only when something follows the fourth number, so "4 4 4 4 px" is
    // refused. "1.5 0 0 0" fails too, since the second number would have to start at ".5".
    if (!(in >> l >> b >> r >> t) || (in >> rest) || l < 0 || b < 0 || r < 0 || t < 0) {
        throw std::runtime_error(path + ": its \"border\" entry \"" + text +
                                 "\" is not four whole numbers of pixels, left bottom right top");
    }
    return Vec4(l, b, r, t);
}

// A PNG without its empty image-data chunks: they carry nothing, and the
// decoder copies from a null buffer for a first one that is empty (found by
// fuzzing). Anything that is not a well-formed chunk list is left as it is.
std::vector<std::uint8_t> WithoutEmptyImageData(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Without the signature the bytes go back unchanged, and the decoder gives its own verdict on
    // them.
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        return bytes;
    }
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
    std::size_t at = 8;
    // Only 8 bytes are required here, not 12, so that an empty data chunk cut off before its
    // checksum is still recognised.
    while (at + 8 <= bytes.size()) { // a chunk's length and type
        std::uint32_t length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                               std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
        bool emptyData = length == 0 && std::equal(bytes.begin() + static_cast<long>(at) + 4,
                                                   bytes.begin() + static_cast<long>(at) + 8,
                                                   std::begin({'I', 'D', 'A', 'T'}));
        if (emptyData) {
            // With 10 bytes left this moves 10, not 12, so `at` never passes the end and the copy
            // of the tail below stays valid.
            at += std::min<std::size_t>(12, bytes.size() - at); // even when its checksum is cut off
            continue;
        }
        if (at + 12 > bytes.size() || length > bytes.size() - at - 12) {
            break; // a chunk running past the end: the decoder reports it
        }
        out.insert(out.end(), bytes.begin() + static_cast<long>(at),
                   bytes.begin() + static_cast<long>(at + 12 + length));
        at += 12 + length;
    }
    // Copies what the loop left unread: a chunk that runs past the end, a few stray bytes, or
    // nothing.
    out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.end());
    return out;
}

} // namespace

std::shared_ptr<const Sprite> Sprite::Decode(const std::vector<std::uint8_t>& original,
                                             const std::string& path) {
    const std::vector<std::uint8_t> bytes = WithoutEmptyImageData(original);
    // stb_image takes the length as an int, so the casts below need this bound.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error(path + ": file too large for an image");
    }
    // If the header cannot be read, the size check is passed over and the load below reports the
    // failure. Both limits count: 8192 x 2048 is just accepted, 8192 x 8192 is not.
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
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
    // and must not be used to size the pixels.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error(path + ": not a readable image (" +
                                 std::string(reason ? reason : "unknown error") + ")");
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(width) *
                                                      static_cast<std::size_t>(height) * 4);
    // Freed before the border is parsed, because ParseBorder may throw.
    stbi_image_free(data);
    Vec4 border(0.0f);
    if (std::optional<std::string> text = PngText(bytes, "border")) {
        border = ParseBorder(*text, path);
    }
    try {
        // A border can parse and still not fit, such as "6 0 6 0" on a picture 10 pixels wide; the
        // constructor finds that.
        return std::make_shared<const Sprite>(path, width, height, std::move(pixels), border);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(e.what());
    }
}

} // namespace ph
