// The window's scale from ZENTRELLO_SCALE and the desktop's size: which scale
// the window opens at and the one line the user is told, for good values,
// bad ones and scales too large for the desktop.
#include <gtest/gtest.h>

#include <string>

#include "kit.h"

namespace {

TEST(WindowScale, ValueAndDesktopGiveScaleAndMessage) {
    struct Case {
        const char* value;  // nullptr: the variable is unset
        int desktop_w, desktop_h;
        int scale;
        std::string message;
    };
    const std::string kRange = " is not a whole number from 1 to 16; using the default scale ";
    const Case cases[] = {
        // Unset or empty: the largest scale that fits 90 % of the desktop.
        {nullptr, 1920, 1080, 2, ""},
        {"", 1920, 1080, 2, ""},
        {nullptr, 1024, 768, 1, ""},
        {nullptr, 3840, 2160, 4, ""},
        {nullptr, 600, 400, 1, ""},       // smaller than the surface
        {nullptr, 0, 0, 1, ""},           // desktop unknown
        {nullptr, 40000, 40000, 16, ""},  // never past the largest scale
        // Good values, fitting the desktop (not only 90 % of it).
        {"1", 1920, 1080, 1, ""},
        {"2", 1280, 960, 2, ""},
        {"3", 1920, 1440, 3, ""},
        {"16", 10240, 7680, 16, ""},
        {"07", 4480, 3360, 7, ""},
        {"9", 0, 0, 9, ""},  // desktop unknown: taken as asked
        // Not a whole number from 1 to 16: the default, and the line.
        {"abc", 1920, 1080, 2, "ZENTRELLO_SCALE=\"abc\"" + kRange + "2"},
        {"0", 1920, 1080, 2, "ZENTRELLO_SCALE=\"0\"" + kRange + "2"},
        {"2.5", 1920, 1080, 2, "ZENTRELLO_SCALE=\"2.5\"" + kRange + "2"},
        {"17", 1024, 768, 1, "ZENTRELLO_SCALE=\"17\"" + kRange + "1"},
        {"-2", 1920, 1080, 2, "ZENTRELLO_SCALE=\"-2\"" + kRange + "2"},
        {"+2", 1920, 1080, 2, "ZENTRELLO_SCALE=\"+2\"" + kRange + "2"},
        {" 2", 1920, 1080, 2, "ZENTRELLO_SCALE=\" 2\"" + kRange + "2"},
        {"2x", 1920, 1080, 2, "ZENTRELLO_SCALE=\"2x\"" + kRange + "2"},
        {"99999999999999999999", 0, 0, 1,
         "ZENTRELLO_SCALE=\"99999999999999999999\"" + kRange + "1"},
        // Too large for the desktop: the largest that fits, and the line.
        {"3", 1920, 1080, 2,
         "ZENTRELLO_SCALE=\"3\" makes a 1920 x 1440 window, larger than the 1920 x 1080 "
         "desktop; using scale 2 instead"},
        {"2", 1279, 960, 1,
         "ZENTRELLO_SCALE=\"2\" makes a 1280 x 960 window, larger than the 1279 x 960 "
         "desktop; using scale 1 instead"},
        {"2", 600, 400, 1,
         "ZENTRELLO_SCALE=\"2\" makes a 1280 x 960 window, larger than the 600 x 400 "
         "desktop; using scale 1 instead"},
        {"1", 600, 400, 1, ""},  // nothing smaller to fall back to
    };
    for (const Case& c : cases) {
        const std::string value = c.value ? "\"" + std::string(c.value) + "\"" : "unset";
        SCOPED_TRACE("ZENTRELLO_SCALE " + value + " on a " + std::to_string(c.desktop_w) + " x " +
                     std::to_string(c.desktop_h) + " desktop");
        const kit::ScaleChoice got = kit::choose_scale(c.value, c.desktop_w, c.desktop_h);
        EXPECT_EQ(got.scale, c.scale);
        EXPECT_EQ(got.message, c.message);
    }
}

// The message names the rectangle the backend measured.
TEST(WindowScale, MessageNamesTheMeasuredArea) {
    struct Case {
        const char* area;
        std::string message;
    };
    const Case cases[] = {
        {"desktop",
         "ZENTRELLO_SCALE=\"3\" makes a 1920 x 1440 window, larger than the 1920 x 1040 "
         "desktop; using scale 2 instead"},
        {"work area",
         "ZENTRELLO_SCALE=\"3\" makes a 1920 x 1440 window, larger than the 1920 x 1040 "
         "work area; using scale 2 instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the ") + c.area);
        const kit::ScaleChoice got = kit::choose_scale("3", 1920, 1040, c.area);
        EXPECT_EQ(got.scale, 2);
        EXPECT_EQ(got.message, c.message);
    }
}

}  // namespace
