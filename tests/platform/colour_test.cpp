// The core's conversion that every backend's screen is filled with: every
// colour index, at every place within a sixteen-pixel group and in the tail
// past the last whole group, becomes its palette colour; bits above the low
// four are ignored.
#include <gtest/gtest.h>

#include <vector>

#include "core.h"

namespace {

TEST(WindowColours, EveryIndexBecomesItsPaletteColour) {
    const int counts[] = {0, 1, 15, 16, 17, 33, 640, 640 * 480};
    for (int count : counts) {
        SCOPED_TRACE("count " + std::to_string(count));
        std::vector<uint8_t> indices(count);
        for (int i = 0; i < count; ++i) indices[i] = static_cast<uint8_t>(i * 37 + i / 16);
        // One guard word past the end must stay untouched.
        std::vector<uint32_t> out(count + 1, 0xDEADBEEF);
        core_to_rgb32(indices.data(), out.data(), count);
        int wrong = 0;
        for (int i = 0; i < count && wrong < 5; ++i) {
            if (out[i] != kPalette[indices[i] & 15]) {
                ++wrong;
                ADD_FAILURE() << "pixel " << i << " index " << int{indices[i]} << ": got 0x"
                              << std::hex << out[i] << ", want 0x" << kPalette[indices[i] & 15];
            }
        }
        EXPECT_EQ(out[count], 0xDEADBEEFu) << "wrote past the end";
    }
}

}  // namespace
