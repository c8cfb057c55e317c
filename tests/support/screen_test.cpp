#include "screen_test.h"

#include <cstdio>
#include <sstream>

#include "core.h"

void ScreenTest::SetUp() {
    headless::reset();
    registerbgifont(&gothic_font);
    registerbgifont(&small_font);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

void ScreenTest::TearDown() {
    if (HasFailure()) {
        const std::string path = SavePicture();
        std::printf("picture of the failing screen: %s\n", path.c_str());
    }
    closegraph();
}

std::string SavePicture(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "screen";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string path = std::string(ZENTRELLO_PICTURE_DIR) + "/" + name + suffix + ".png";
    headless::write_png(path);
    return path;
}

headless::Picture Snapshot() {
    const uint8_t* pixels = core_pixels();
    return headless::Picture(pixels, pixels + kScreenWidth * kScreenHeight);
}

std::string DiffOutside(const headless::Picture& before, const headless::Picture& after,
                        const std::vector<Rect>& except, int limit) {
    std::ostringstream out;
    int shown = 0, total = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
            if (before[i] == after[i]) continue;
            bool excepted = false;
            for (const Rect& r : except)
                excepted = excepted || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
            if (excepted) continue;
            ++total;
            if (shown < limit) {
                out << "(" << x << ", " << y << ") " << int(before[i]) << "->" << int(after[i])
                    << "\n";
                ++shown;
            }
        }
    }
    if (total > shown) out << "... " << total - shown << " more\n";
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
        for (int x = rect.left; x <= rect.right; ++x) out << "0123456789ABCDEF"[getpixel(x, y)];
        out << "\n";
    }
    return out.str();
}
