// Key codes in the key tables' tests: X(scan) writes an extended key, and
// Describe() names a translation's result in a failure message.
#pragma once

#include <string>

#include "keys.h"

namespace key_codes {

constexpr int X(int scan) {
    return kKeyExtended + scan;
}

inline std::string Describe(int code) {
    if (code == kKeyText) return "text";
    if (code == kKeyNone) return "nothing";
    if (code == kKeyFullScreen) return "full screen";
    if (code >= kKeyExtended) return "0 then " + std::to_string(code - kKeyExtended);
    return std::to_string(code);
}

}  // namespace key_codes
