// The bare reference page's program, for the start-up measurements only (it
// is not part of the site): the least an Emscripten program can do to show a
// 640 x 480 picture on a canvas. It fills one frame's pixels in WebAssembly
// and puts them on the canvas at the next animation frame, as the web
// backend does, and records when (window.bareFirstFrameAt, performance.now()
// milliseconds).
#include <emscripten.h>

#include <cstdint>

namespace {
uint32_t g_pixels[480][640];  // bytes R, G, B, A a pixel
}

// clang-format off
EM_JS(void, js_show, (const uint32_t* pixels), {
    requestAnimationFrame(function() {
        var context = Module["canvas"].getContext("2d", {alpha: false});
        var image = context.createImageData(640, 480);
        image.data.set(HEAPU8.subarray(pixels, pixels + 640 * 480 * 4));
        context.putImageData(image, 0, 0);
        window.bareFirstFrameAt = performance.now();
    });
});
// clang-format on

int main() {
    // A blue field with a white frame, 0xAABBGGRR on little-endian WebAssembly.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool edge = x < 8 || y < 8 || x >= 632 || y >= 472;
            g_pixels[y][x] = edge ? 0xFFFFFFFFu : 0xFFAA0000u;
        }
    }
    js_show(&g_pixels[0][0]);
    return 0;
}
