// Shared by the generator tests: a screen test run in a fresh temporary
// current directory, and small file helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "buildmenu.h"
#include "files.h"
#include "menurecord.h"
#include "screen_test.h"

namespace generator_test {

using support::ReadFile;
using support::WriteFile;

inline bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Bytes as C escapes, for failure messages.
inline std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Names of the files in the current directory, sorted, space separated.
inline std::string Listing() {
    std::set<std::string> sorted;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        sorted.insert(entry.path().filename().string());
    }
    std::string names;
    for (const std::string& name : sorted) names += (names.empty() ? "" : " ") + name;
    return names;
}

}  // namespace generator_test

// A fresh headless screen, the default record, the progress state at its
// start values, and an empty temporary current directory removed afterwards.
class GeneratorTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDataStruc();
        dot = 1;
        dotX = 230;
        folder_.Enter("generator");
    }
    void TearDown() override {
        folder_.Leave();
        ScreenTest::TearDown();
    }
    support::TempFolder folder_;
};
