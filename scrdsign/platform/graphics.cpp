// The shared drawing core: start and end of graphics mode, the drawing state,
// pixels, lines, bars and saved images. Text is in text.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "backend.h"
#include "core.h"

PlatformState g_platform = {};

const uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The driver is a token: the surface and its drawing are the core's own.
struct BgiDriver {
    const char* file_name;  // the file that would be loaded were it not registered
};
const BgiDriver EGAVGA_driver = {"EGAVGA.BGI"};

namespace {

// A saved image: this header, then width * height colour indices row by row.
struct ImageHeader {
    uint16_t width;
    uint16_t height;
};

constexpr unsigned kMaxImageBytes = 0xFFFF;

int clamp_color(int color) {
    return color & 15;
}

}  // namespace

int registerbgidriver(const BgiDriver* driver) {
    if (driver != &EGAVGA_driver) return grInvalidDriver;
    g_platform.driver_registered = true;
    return VGA;
}

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
    (void)pathtodriver;  // no driver is ever read from disk
    g_platform.pending_scan = -1;
    if (graphdriver && *graphdriver != DETECT && *graphdriver != VGA) {
        g_platform.result = grNotDetected;
        return;
    }
    if (!g_platform.driver_registered) {
        // The only driver lives in memory; without registration it would
        // have to come from a file, and there is none.
        g_platform.result = grFileNotFound;
        return;
    }
    int opened = backend_open();
    if (opened != grOk) {
        g_platform.result = opened;
        return;
    }
    std::memset(g_platform.pixels, 0, sizeof g_platform.pixels);
    g_platform.graphics_on = true;
    g_platform.dirty = false;
    core_mark_rows(0, kScreenHeight - 1);
    g_platform.keepalive = KeepaliveState{};
    g_platform.color = 15;
    g_platform.fill_pattern = SOLID_FILL;
    g_platform.fill_color = 15;
    core_reset_text_style();
    core_reset_words();
    g_platform.result = grOk;
    if (graphdriver) *graphdriver = VGA;
    if (graphmode) *graphmode = VGAHI;
    core_present_if_dirty();
}

int graphresult() {
    int result = g_platform.result;
    g_platform.result = grOk;
    return result;
}

const char* grapherrormsg(int errorcode) {
    static char text[80];
    switch (errorcode) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "Graphics not initialized";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            std::snprintf(text, sizeof text, "Device driver file not found (%s)",
                          EGAVGA_driver.file_name);
            return text;
        case grInvalidDriver:
            std::snprintf(text, sizeof text, "Invalid device driver file (%s)",
                          EGAVGA_driver.file_name);
            return text;
        case grNoLoadMem:
            return "Not enough memory to load driver";
        case grFontNotFound:
            return "Font file not found";
        case grInvalidVersion:
            return "Invalid File Version Number";
        default:
            return "Unknown graphics error";
    }
}

void closegraph() {
    if (!g_platform.graphics_on) return;
    core_words_flush();
    backend_close();
    g_platform.graphics_on = false;
    g_platform.pending_scan = -1;
}

void setcolor(int color) {
    g_platform.color = clamp_color(color);
}
int getcolor() {
    return g_platform.color;
}

void setfillstyle(int pattern, int color) {
    g_platform.fill_pattern = pattern;
    g_platform.fill_color = clamp_color(color);
}

void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kScreenWidth - 1);
    bottom = std::min(bottom, kScreenHeight - 1);
    if (left > right || top > bottom) return;
    const auto fill = static_cast<uint8_t>(g_platform.fill_color);
    if (left == 0 && right == kScreenWidth - 1) {
        // Full-width rows lie back to back: one fill instead of one a row.
        std::memset(&g_platform.pixels[top][0], fill,
                    static_cast<size_t>(bottom - top + 1) * kScreenWidth);
    } else {
        for (int y = top; y <= bottom; ++y) {
            std::memset(&g_platform.pixels[y][left], fill, static_cast<size_t>(right - left + 1));
        }
    }
    core_mark_rows(top, bottom);
}

void line(int x1, int y1, int x2, int y2) {
    // Bresenham over the major axis; both end points are drawn, and the same
    // pixels are set whichever end is given first.
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    const int color = g_platform.color;
    for (;;) {
        core_plot(x1, y1, color);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void putpixel(int x, int y, int color) {
    core_plot(x, y, clamp_color(color));
}

int getpixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
    return g_platform.pixels[y][x];
}

unsigned imagesize(int left, int top, int right, int bottom) {
    const long width = std::labs(static_cast<long>(right) - left) + 1;
    const long height = std::labs(static_cast<long>(bottom) - top) + 1;
    const long bytes = static_cast<long>(sizeof(ImageHeader)) + width * height;
    return bytes > static_cast<long>(kMaxImageBytes) ? kMaxImageBytes
                                                     : static_cast<unsigned>(bytes);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    if (!bitmap) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    ImageHeader header = {0, 0};
    // imagesize() caps at 0xFFFF, so a rectangle that does not fit is saved
    // empty rather than written past the caller's buffer.
    if (imagesize(left, top, right, bottom) < kMaxImageBytes) {
        header.width = static_cast<uint16_t>(right - left + 1);
        header.height = static_cast<uint16_t>(bottom - top + 1);
    }
    auto* out = static_cast<uint8_t*>(bitmap);
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    for (int row = 0; row < header.height; ++row) {
        for (int col = 0; col < header.width; ++col) {
            *out++ = static_cast<uint8_t>(getpixel(left + col, top + row));
        }
    }
}

void putimage(int left, int top, const void* bitmap, int op) {
    if (!bitmap) return;
    (void)op;  // only COPY_PUT is used: the saved pixels replace the screen's
    ImageHeader header;
    std::memcpy(&header, bitmap, sizeof header);
    const auto* in = static_cast<const uint8_t*>(bitmap) + sizeof header;
    for (int row = 0; row < header.height; ++row) {
        for (int col = 0; col < header.width; ++col) core_plot(left + col, top + row, *in++);
    }
}

namespace {

void to_rgb32_scalar(const uint8_t* indices, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = kPalette[indices[i] & 15];
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels at a time: the palette split into its blue, green and red
// bytes, each looked up for sixteen indices by one byte shuffle, then woven
// into 0x00RRGGBB words (little-endian, as x86 always is).
__attribute__((target("ssse3"))) void to_rgb32_ssse3(const uint8_t* indices, uint32_t* out,
                                                     int count) {
    alignas(16) uint8_t planes[3][16];
    for (int c = 0; c < 16; ++c) {
        planes[0][c] = static_cast<uint8_t>(kPalette[c]);
        planes[1][c] = static_cast<uint8_t>(kPalette[c] >> 8);
        planes[2][c] = static_cast<uint8_t>(kPalette[c] >> 16);
    }
    const __m128i blue = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[0]));
    const __m128i green = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[1]));
    const __m128i red = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[2]));
    const __m128i low_nibble = _mm_set1_epi8(15);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        index = _mm_and_si128(index, low_nibble);
        const __m128i b = _mm_shuffle_epi8(blue, index);
        const __m128i g = _mm_shuffle_epi8(green, index);
        const __m128i r = _mm_shuffle_epi8(red, index);
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i r0_low = _mm_unpacklo_epi8(r, zero), r0_high = _mm_unpackhi_epi8(r, zero);
        auto* dst = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bg_low, r0_low));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bg_low, r0_low));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bg_high, r0_high));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bg_high, r0_high));
    }
    to_rgb32_scalar(indices + i, out + i, count - i);
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void core_to_rgb32(const uint8_t* indices, uint32_t* out, int count) {
#if defined(__x86_64__) || defined(__i386__)
    if (kHasSsse3) {
        to_rgb32_ssse3(indices, out, count);
        return;
    }
#endif
    to_rgb32_scalar(indices, out, count);
}

void core_present_if_dirty() {
    if (g_platform.graphics_on && g_platform.dirty) {
        g_platform.dirty = false;
        g_platform.presented_ms = backend_clock_ms();
        backend_present(core_pixels(), g_platform.dirty_top,
                        g_platform.dirty_bottom - g_platform.dirty_top + 1);
    }
}
