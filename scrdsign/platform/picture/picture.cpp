// The pictures of colour indices; the PNG encoder is png_libpng.cpp, or
// png_stored.cpp where libpng is not to be had (the Windows build).
#include "picture.h"

#include "core.h"

namespace picture {

std::vector<uint8_t> rgb_of_indices(const uint8_t* indices, size_t count) {
    std::vector<uint32_t> colours(count);
    core_to_rgb32(indices, colours.data(), static_cast<int>(count));
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        rgb[i * 3 + 0] = static_cast<uint8_t>(colours[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(colours[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(colours[i]);
    }
    return rgb;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& indices) {
    if (indices.size() != static_cast<size_t>(kScreenWidth * kScreenHeight)) return false;
    return write_png_bytes(path, kScreenWidth, kScreenHeight, false,
                           rgb_of_indices(indices.data(), indices.size()));
}

bool write_png(const std::string& path) {
    const uint8_t* pixels = core_pixels();
    return write_png(path, std::vector<uint8_t>(pixels, pixels + kScreenWidth * kScreenHeight));
}

}  // namespace picture
