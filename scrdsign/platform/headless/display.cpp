// PLATFORM     headless: no window; the surface stays in memory for tests.
// LIMITATIONS  nothing is shown; a "present" is only counted. Pictures are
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
};
DisplayState g_display = {false, grOk, 0};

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
void set_open_result(int code) {
    g_display.open_result = code;
}
bool is_open() {
    return g_display.open;
}

bool write_png(const std::string& path, const Picture& picture) {
    if (picture.size() != static_cast<size_t>(kScreenWidth * kScreenHeight)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(kScreenWidth * 3);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint32_t rgb = kPalette[picture[y * kScreenWidth + x] & 15];
                row[x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(rgb);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool write_png(const std::string& path) {
    const uint8_t* pixels = core_pixels();
    return write_png(path, Picture(pixels, pixels + kScreenWidth * kScreenHeight));
}

}  // namespace headless

void headless::internal::reset_display() {
    g_display = {false, grOk, 0};
}
