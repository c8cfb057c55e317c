// Whole-file reads and writes, and the temporary folder of a test.
#include "files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace support {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void TempFolder::Enter(const std::string& name) {
    std::string pattern = "/tmp/zentrello-" + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr) << pattern;
    folder_ = buffer.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
}

void TempFolder::Leave(bool keep) {
    if (folder_.empty()) return;
    std::filesystem::current_path(previous_);
    if (keep) {
        std::printf("files of the failing test kept in %s\n", folder_.c_str());
    } else {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    folder_.clear();
}

}  // namespace support
