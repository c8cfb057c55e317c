// Whole-file reads and writes, and the temporary folder of a test.
#include "files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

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
    // Six random letters or digits, as mkdtemp draws them; the standard
    // library's calls, so that the Windows build of the tests has it too.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random(std::random_device{}());
    const std::filesystem::path top = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        std::string leaf = "zentrello-" + name + "-";
        for (int i = 0; i < 6; ++i) leaf += kAlphabet[random() % (sizeof kAlphabet - 1)];
        std::error_code error;
        if (std::filesystem::create_directory(top / leaf, error)) folder_ = top / leaf;
    }
    ASSERT_FALSE(folder_.empty()) << "no fresh folder for " << name << " in " << top;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
}

void TempFolder::Leave(bool keep) {
    if (folder_.empty()) return;
    std::filesystem::current_path(previous_);
    if (keep) {
        std::printf("files of the failing test kept in %s\n", folder_.string().c_str());
    } else {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    folder_.clear();
}

}  // namespace support
