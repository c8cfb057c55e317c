// The screen test fixture and its pixel helpers; the pictures a failing
// test leaves behind.
#include "screen_test.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "core.h"
#include "picture.h"

namespace {

// The first comparison in the running test that found a difference.
struct Mismatch {
    headless::Picture expected, actual;
    std::vector<Rect> except;
};
// Holds at most one comparison for a test: DiffOutside fills it while it is empty, and SetUp and
// TearDown both clear it, so pictures from one test are not saved under the name of the next.
std::optional<Mismatch> g_mismatch;

// All four edges count as inside, and an empty list gives false, so without exceptions no
// difference is forgiven.
bool Inside(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    return false;
}

// Black where the pictures agree, dark grey where they differ inside an
// excepted rectangle, light red where they differ outside all of them.
headless::Picture Difference(const Mismatch& m) {
    headless::Picture diff(m.expected.size(), 0);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // Pictures are stored row by row, one entry a pixel: y picks the row and x the place
            // in it.
            const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
            if (m.expected[i] != m.actual[i]) diff[i] = Inside(m.except, x, y) ? 8 : 12;
        }
    return diff;
}

}  // namespace

void ScreenTest::SetUp() {
    g_mismatch.reset();
    headless::reset();
    // initgraph below gets an empty path, so the fonts and the driver linked into the program are
    // registered before it runs.
    registerbgifont(&gothic_font);
    registerbgifont(&small_font);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

void ScreenTest::TearDown() {
    if (HasFailure()) {
        // The surface has to be saved before closegraph below ends graphics.
        const std::string path = SavePicture();
        std::printf("picture of the failing screen: %s\n", path.c_str());
        if (g_mismatch) {
            // SavePicture's path ends in ".png"; dropping those four characters gives the stem
            // that the three other names share.
            const std::string stem = path.substr(0, path.size() - 4);
            picture::write_png(stem + "-expected.png", g_mismatch->expected);
            picture::write_png(stem + "-actual.png", g_mismatch->actual);
            picture::write_png(stem + "-difference.png", Difference(*g_mismatch));
            std::printf("first differing comparison: %s-{expected,actual,difference}.png\n",
                        stem.c_str());
        }
    }
    g_mismatch.reset();
    closegraph();
}

std::string SavePicture(const std::string& suffix) {
    // Null when no test is running; the picture is then named "screen".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "screen";
    // Parameterized tests have a slash in their names, which would otherwise point into a folder.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string path = std::string(ZENTRELLO_PICTURE_DIR) + "/" + name + suffix + ".png";
    picture::write_png(path);
    return path;
}

headless::Picture Snapshot() {
    const uint8_t* pixels = core_pixels();
    return headless::Picture(pixels, pixels + kScreenWidth * kScreenHeight);
}

// Counts all differences outside the exceptions but lists the first `limit`: 25 of them with a
// limit of 10 give ten lines and "... 15 more". The pictures are indexed without a size check, so
// both must cover the whole screen.
std::string DiffOutside(const headless::Picture& expected, const headless::Picture& actual,
                        const std::vector<Rect>& except, int limit) {
    std::ostringstream out;
    int shown = 0, total = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
            if (expected[i] == actual[i] || Inside(except, x, y)) continue;
            ++total;
            if (shown < limit) {
                out << "(" << x << ", " << y << ") " << int(expected[i]) << "->" << int(actual[i])
                    << "\n";
                ++shown;
            }
        }
    }
    if (total > shown) out << "... " << total - shown << " more\n";
    // Differences inside the exceptions leave total at 0 and record nothing. The pictures are
    // copied, so they outlast the caller's own until TearDown.
    if (total > 0 && !g_mismatch) g_mismatch = Mismatch{expected, actual, except};
    return out.str();
}

int CountColor(const Rect& rect, int color) {
    int count = 0;
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x) count += getpixel(x, y) == color;
    return count;
}

std::string Dump(const Rect& rect) {
    std::ostringstream out;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        // The colour is the index of its digit, so 10 prints as A; values outside 0 to 15 have no
        // digit.
        for (int x = rect.left; x <= rect.right; ++x) out << "0123456789ABCDEF"[getpixel(x, y)];
        out << "\n";
    }
    return out.str();
}

std::set<Pixel> PixelsOf(const Rect& rect, int color) {
    std::set<Pixel> found;
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x)
            if (getpixel(x, y) == color) found.insert({x, y});
    return found;
}

std::set<Pixel> PixelsOf(const headless::Picture& picture, const Rect& rect, int color) {
    std::set<Pixel> found;
    for (int y = rect.top; y <= rect.bottom; ++y)
        for (int x = rect.left; x <= rect.right; ++x)
            if (picture[static_cast<size_t>(y) * kScreenWidth + x] == color) found.insert({x, y});
    return found;
}

void ClearScreen(int color) {
    setfillstyle(SOLID_FILL, color);
    bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

void PressKeys(const std::vector<int>& keys) {
    for (int k : keys) headless::press(k);
}
