// PNG pictures: of colour indices through the program's palette (the
// surface, or a copy of it), and of ready 8-bit RGB or RGBA bytes. Used by
// tests, for pictures of failing screens, and by build tools (the icon); the
// program itself never writes a picture, so no backend links this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// The 8-bit RGB bytes (three a pixel, red first) of `count` colour indices
// through the palette; an index's top four bits are ignored.
std::vector<uint8_t> rgb_of_indices(const uint8_t* indices, size_t count);

// Writes a picture of 640 * 480 colour indices, row by row, as an RGB PNG;
// false when the size is wrong or the file cannot be written.
bool write_png(const std::string& path, const std::vector<uint8_t>& indices);
// The same for the surface as it stands.
bool write_png(const std::string& path);

// Writes `bytes`, 8-bit RGB (or RGBA when `alpha`) row by row from the top,
// width * height pixels, as a PNG; false when the size is wrong or the file
// cannot be written.
bool write_png_bytes(const std::string& path, int width, int height, bool alpha,
                     const std::vector<uint8_t>& bytes);

}  // namespace picture
