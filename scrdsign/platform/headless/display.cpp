// PLATFORM     headless: no window; the surface stays in memory for tests.
// LIMITATIONS  nothing is shown; a "present" and a service are only counted,
//              and a service takes in nothing. Pictures are
//              written as PNG on request, never by themselves.
// DEPENDENCIES libpng, for write_png.
#include <png.h>

#include <cstdio>

#include "../core.h"
#include "headless.h"

namespace {

struct DisplayState {
    bool open;        // between backend_open and backend_close
    int open_result;  // what the next backend_open returns
    int presents;     // backend_present calls since reset
    int services;     // backend_service calls since reset
};
DisplayState g_display = {false, grOk, 0, 0};

}  // namespace

int backend_open() {
    if (g_display.open_result != grOk) return g_display.open_result;
    g_display.open = true;
    return grOk;
}

void backend_close() {
    g_display.open = false;
}

void backend_present(const uint8_t* pixels) {
    (void)pixels;  // the core's surface is the picture; nothing to copy
    ++g_display.presents;
}

void backend_service() {
    // Scripted keys are already queued; nothing to take in or show.
    ++g_display.services;
}

namespace headless {

void reset() {
    internal::reset_display();
    internal::reset_input();
    internal::reset_clock();
    internal::reset_sound();
}

int present_count() {
    return g_display.presents;
}
int service_count() {
    return g_display.services;
}
void set_open_result(int code) {
    g_display.open_result = code;
}
bool is_open() {
    return g_display.open;
}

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
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(bytes.data() + stride * y));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool write_png(const std::string& path, const Picture& picture) {
    if (picture.size() != static_cast<size_t>(kScreenWidth * kScreenHeight)) return false;
    std::vector<uint8_t> rgb(picture.size() * 3);
    for (size_t i = 0; i < picture.size(); ++i) {
        const uint32_t colour = kPalette[picture[i] & 15];
        rgb[i * 3 + 0] = static_cast<uint8_t>(colour >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(colour >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(colour);
    }
    return write_png_bytes(path, kScreenWidth, kScreenHeight, false, rgb);
}

bool write_png(const std::string& path) {
    const uint8_t* pixels = core_pixels();
    return write_png(path, Picture(pixels, pixels + kScreenWidth * kScreenHeight));
}

}  // namespace headless

void headless::internal::reset_display() {
    g_display = {false, grOk, 0, 0};
}
