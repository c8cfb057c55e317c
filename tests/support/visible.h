// Bytes made readable for failure messages: printable ASCII as it is, a
// backslash doubled, every other byte as \xNN.
#pragma once

#include <string>

namespace support {

inline std::string Visible(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace support
