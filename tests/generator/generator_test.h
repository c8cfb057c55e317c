// Shared by the generator tests: a screen test run in a fresh temporary
// current directory, and small file helpers.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "buildmenu.h"
#include "menurecord.h"
#include "screen_test.h"

namespace generator_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
        previous_ = std::filesystem::current_path();
        char pattern[] = "/tmp/zentrello-generator-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(folder_, ignored);
        ScreenTest::TearDown();
    }
    std::filesystem::path folder_, previous_;
};
