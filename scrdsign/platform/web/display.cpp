// PLATFORM      web: the 640 x 480 surface on the page's canvas, whose
//               backing store is exactly 640 x 480; the page scales it.
//               The screen in words (words.js) is the canvas's fallback
//               content: its accessibility tree and live regions.
// LIMITATIONS   the canvas is drawn only while the program waits (getch and
//               delay), at most once per animation frame, and only when the
//               surface changed. In a hidden tab the page's own frames stop
//               until it is shown again. No 2D canvas counts as no display.
//               The painter (painter.js) draws in a worker where the browser
//               allows it.
// CONFIGURATION the page passes its canvas as Module.canvas and the element
//               that goes full screen as Module.screenElement (by default
//               the canvas), and may pass the address of
//               painter_worker.js as Module.painterWorker with a stand-in
//               canvas as Module.painterStandIn (painter.js), to draw the
//               canvas off the page's thread. Alt+Enter toggles full
//               screen; F11 stays the browser's.
// DEPENDENCIES  Emscripten; the browser's 2D canvas, requestAnimationFrame
//               and Fullscreen API; OffscreenCanvas and Worker when present.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>

#include "../core.h"
#include "cp437.h"
#include "web.h"

namespace {

struct DisplayState {
    bool open;              // between backend_open and backend_close; the kit keeps the surface
    const uint8_t* pixels;  // the surface web_frame() last took, the core's; null before
    kit::Rows changed;      // the rows of it that changed
    uint32_t rgba[kScreenHeight][kScreenWidth];  // the canvas's bytes R, G, B, A a pixel
};
DisplayState g_display;

// clang-format off
EM_JS(int, js_open_canvas, (), {
    var web = Module["web"];
    var painter = Module["canvas"] &&
                  webPainter(Module["canvas"], Module["painterWorker"], Module["painterStandIn"]);
    if (!painter) return 0;
    painter.clear();
    web.painter = painter;
    var canvas = Module["canvas"];
    canvas.zentrelloRuns = (canvas.zentrelloRuns || 0) + 1;
    web.words = webWords(canvas, "zw" + canvas.zentrelloRuns);
    web.open = true;
    return 1;
});

// Back to black, as the screen goes when graphics mode ends.
EM_JS(void, js_close_canvas, (), {
    var web = Module["web"];
    if (!web.open) return;
    web.open = false;
    web.painter.clear();
    web.words.close();
    web.words = null;
});

// One change of the screen in words (words.js), its texts UTF-8 in the
// program's memory, read before the call returns.
EM_JS(void, js_words, (int kind, int id, int role, int urgency, const char* label,
                       const char* text, int caret, int limit, const int* area), {
    var words = Module["web"].words;
    var at = area >> 2;
    if (words) words.change(kind, id, role, urgency, UTF8ToString(label), UTF8ToString(text),
                            caret, limit, HEAP32.subarray(at, at + 4));
});

// Tells the painter (painter.js) that the screen changed; it takes the rows
// that changed when it draws, on the page's next animation frame or at once
// for its worker. Requests come only while the program waits, and so do
// the page's frames. The first picture's drawing is timed.
EM_JS(void, js_request_frame, (), {
    var web = Module["web"];
    if (!web.open) return;
    var timed = !web.firstFrameAt && !web.firstTimed;
    web.firstTimed = web.firstTimed || timed;
    web.painter.update(
        function() {
            var rows = web.open && Module["_web_frame"]();
            if (!rows) return null;
            var first = rows >> 16, count = rows & 0xFFFF;
            var indices = Module["_web_frame_indices"]() + first * 640;
            var palette = Module["_web_palette_rgba"]() >> 2;
            return {
                first: first,
                count: count,
                indices: HEAPU8.subarray(indices, indices + count * 640),
                palette: HEAPU32.subarray(palette, palette + 16),
                rgba: function() {
                    var start = Module["_web_frame_rgba"]() + first * 2560;
                    return new Uint8ClampedArray(HEAPU8.buffer, start, count * 2560);
                }
            };
        },
        timed ? function(at) {
            web.firstTimed = false;
            if (!at || web.firstFrameAt) return;
            web.firstFrameAt = at;
            if (web.onFirstFrame) web.onFirstFrame();
        } : undefined);
});

EM_JS(void, js_toggle_full_screen, (), {
    var element = Module["screenElement"] || Module["canvas"];
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
    } else if (element && element.requestFullscreen) {
        element.requestFullscreen().catch(function() {});
    }
});
// clang-format on

// 0x00RRGGBB to the bytes R, G, B, A: on little-endian WebAssembly that is
// the word 0xAABBGGRR.
uint32_t canvas_bytes(uint32_t pixel) {
    return 0xFF000000u | (pixel & 0x00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

}  // namespace

// Called by the painter when it draws: takes the picture and returns the
// rows that changed since the last call, as first << 16 | count, or 0 when
// the canvas already shows the surface. Their colour indices are then
// web_frame_indices()'s; web_frame_rgba() makes their canvas bytes.
extern "C" EMSCRIPTEN_KEEPALIVE int web_frame() {
    kit::Rows changed = {0, 0};
    const uint8_t* pixels = g_display.open ? kit::take_present(&changed) : nullptr;
    if (!pixels || changed.count == 0) return 0;
    g_display.pixels = pixels;
    g_display.changed = changed;
    return changed.first << 16 | changed.count;
}

// The colour indices of the picture web_frame() took, 640 * 480 bytes, row
// by row; the core owns them, and they hold until the program runs again.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame_indices() {
    return g_display.pixels;
}

// The canvas bytes of each of the 16 colour indices, one word each.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* web_palette_rgba() {
    static uint32_t palette[16];  // made at the first call: no canvas word is 0 (alpha 0xFF)
    if (palette[0] == 0) {
        for (int i = 0; i < 16; ++i) palette[i] = canvas_bytes(kPalette[i]);
    }
    return palette;
}

// The canvas bytes of the rows web_frame() gave, converted now: 640 * 480 * 4
// bytes, row by row, of which only those rows are up to date. A word a
// pixel from the same table the worker uses, in one pass: the first
// picture, all 480 rows, is converted while the page waits for it.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame_rgba() {
    const kit::Rows rows = g_display.changed;
    const uint32_t* palette = web_palette_rgba();
    for (int y = rows.first; y < rows.first + rows.count; ++y) {
        const uint8_t* from = g_display.pixels + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) g_display.rgba[y][x] = palette[from[x] & 15];
    }
    return reinterpret_cast<const uint8_t*>(g_display.rgba);
}

// For the page, which shows the files the program wrote: the character code
// page 437 shows for `byte`, from the one table the keyboard uses too.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t web_unicode_of_cp437(int byte) {
    return unicode_of_cp437(byte);
}

int backend_open() {
    if (g_display.open) return grOk;
    if (!js_open_canvas()) return grNotDetected;
    // Emscripten starts a program with the file-creation mask 0777, so the
    // files it writes would carry no permissions and the page could not
    // read them back. A desktop session's mask is 022.
    umask(022);
    g_display.open = true;
    // The kit counts the first picture as changing every row, so the black
    // the canvas starts with is never relied on.
    kit::forget_present();
    web::input_attach();
    return grOk;
}

void backend_close() {
    if (!g_display.open) return;
    web::input_detach();
    web::close_audio();
    js_close_canvas();
    g_display.open = false;
    kit::forget_present();
}

void web::request_frame() {
    if (g_display.open) js_request_frame();
}

// The Port's words: WordsKind's order is the words.js table's.
void web::words(const WordsEvent& e) {
    if (!g_display.open) return;
    js_words(static_cast<int>(e.kind), e.id, e.role, e.urgency, e.label, e.text, e.caret, e.limit,
             e.area);
}

void web::toggle_full_screen() {
    js_toggle_full_screen();
}
