// Reading the real window's PNG screenshots, with libpng.
#include "screenshot.h"

#include <png.h>

#include <cstdio>

#include "graphics.h"

// Goes through libpng's simplified API in two steps, header then pixels, so a wrong size is
// refused before the pixel buffer is allocated; `out` is touched only once decoding has succeeded.
bool ReadPng(const char* path, Rgb& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::printf("cannot read %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    if (image.width != kScreenWidth || image.height != kScreenHeight) {
        std::printf("%s is %u x %u, want %d x %d (is ZENTRELLO_SCALE=1?)\n", path, image.width,
                    image.height, kScreenWidth, kScreenHeight);
        // Stopping between the two steps would leak libpng's read state; png_image_finish_read
        // frees it itself, even when it fails.
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        std::printf("cannot decode %s: %s\n", path, image.message);
        return false;
    }
    out.resize(kScreenWidth * kScreenHeight);
    for (size_t i = 0; i < out.size(); ++i) {
        // Bytes 55 FF 55 pack to 0x55FF55; pixel (1, 1) is i = 641, bytes 1923 to 1925.
        out[i] =
            (uint32_t{bytes[i * 3]} << 16) | (uint32_t{bytes[i * 3 + 1]} << 8) | bytes[i * 3 + 2];
    }
    return true;
}
