// PNG files through libpng, compressed at its best level.
#include <png.h>

#include <cstdio>

#include "picture.h"

namespace picture {

bool write_png_bytes(const std::string& path, int width, int height, bool alpha,
                     const std::vector<uint8_t>& bytes) {
    const size_t stride = static_cast<size_t>(width) * (alpha ? 4 : 3);
    if (width <= 0 || height <= 0 || bytes.size() != stride * height) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports errors by longjmp to here: nothing past this point
    // owns memory that a jump would leak.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The pictures ship in the web site, which counts its bytes.
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(bytes.data() + stride * y));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace picture
