// The window's scale: one rule for every backend that opens a window on a
// desktop (the SDL2 window, the Windows one). Private to the platform, as
// the kit is.
#pragma once

#include <string>

namespace kit {

constexpr int kMaxScale = 16;  // largest scale ZENTRELLO_SCALE may ask for

// The scale the window opens at, and what to tell the user about it: one line
// for standard error, without the program's name or a newline, or empty when
// all is as asked.
struct ScaleChoice {
    int scale;
    std::string message;
};

// The scale for ZENTRELLO_SCALE's text `value` (nullptr when unset) on a
// desktop of `desktop_w` x `desktop_h` pixels (0 x 0 when unknown).
// - unset or empty: the largest scale that fits 90 % of the desktop (1 when
//   the desktop is unknown), silently;
// - not a whole number from 1 to kMaxScale ("abc", "0", "2.5", "+2"): that
//   same default, with a message naming the variable, the value and the range;
// - a window larger than the desktop: the largest scale that fits it (at
//   least 1), with a message;
// - otherwise the scale asked for, silently.
ScaleChoice choose_scale(const char* value, int desktop_w, int desktop_h);

}  // namespace kit
