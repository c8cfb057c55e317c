// The window's scale from ZENTRELLO_SCALE and the desktop's size.
#include "scale.h"

#include "core.h"

kit::ScaleChoice kit::choose_scale(const char* value, int desktop_w, int desktop_h) {
    const bool known = desktop_w > 0 && desktop_h > 0;
    auto largest_within = [](int w, int h) {
        const int by_width = w / kScreenWidth;
        const int by_height = h / kScreenHeight;
        const int scale = by_width < by_height ? by_width : by_height;
        return scale < 1 ? 1 : (scale > kMaxScale ? kMaxScale : scale);
    };
    // The default leaves a tenth of the desktop for panels and the window's
    // frame; a scale the user asks for only has to fit the desktop itself.
    const int by_default = known ? largest_within(desktop_w * 9 / 10, desktop_h * 9 / 10) : 1;
    const int largest = known ? largest_within(desktop_w, desktop_h) : kMaxScale;
    if (!value || !*value) return {by_default, ""};

    // Digits only: no sign, no spaces, no fraction. Past kMaxScale the
    // number stops growing, so no length of digits overflows.
    int asked = 0;
    for (const char* c = value; *c; ++c) {
        if (*c < '0' || *c > '9') {
            asked = 0;
            break;
        }
        asked = asked * 10 + (*c - '0');
        if (asked > kMaxScale) asked = kMaxScale + 1;
    }
    const std::string quoted = std::string("ZENTRELLO_SCALE=\"") + value + "\"";
    if (asked < 1 || asked > kMaxScale) {
        return {by_default, quoted + " is not a whole number from 1 to " +
                                std::to_string(kMaxScale) + "; using the default scale " +
                                std::to_string(by_default)};
    }
    if (asked <= largest) return {asked, ""};
    // A desktop smaller than 640 x 480 still gets scale 1, the least there is.
    return {largest, quoted + " makes a " + std::to_string(kScreenWidth * asked) + " x " +
                         std::to_string(kScreenHeight * asked) + " window, larger than the " +
                         std::to_string(desktop_w) + " x " + std::to_string(desktop_h) +
                         " desktop; using scale " + std::to_string(largest) + " instead"};
}
