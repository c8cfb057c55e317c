// Keys in tests, written as the codes getch reports: a plain key is its byte,
// an extended key is Ext(scan), 0 then its scan code. The names below are the
// tests' own, spelled from the PC keyboard, not taken from the code under
// test.
#pragma once

#include <string>

#include "keys.h"

namespace support {

constexpr int Ext(int scan) {
    return kKeyExtended + scan;
}

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9;
constexpr int kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
constexpr int kAltN = Ext(49);

// A key code, or a key table's other results, in a failure message: "0 then
// <scan>" for an extended key.
inline std::string Describe(int code) {
    if (code == kKeyText) return "text";
    if (code == kKeyNone) return "nothing";
    if (code == kKeyFullScreen) return "full screen";
    if (code >= kKeyExtended) return "0 then " + std::to_string(code - kKeyExtended);
    return std::to_string(code);
}

}  // namespace support
