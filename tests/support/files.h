// Files in tests: whole-file reads and writes, and a fresh temporary folder
// to run in.
#pragma once

#include <filesystem>
#include <string>

namespace support {

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A new empty folder zentrello-<name>-XXXXXX in the system's temporary
// folder (/tmp), made the current folder
// by Enter until Leave goes back. Leave removes it (after giving back any
// permissions a test took away) unless asked to keep it for a look.
class TempFolder {
  public:
    void Enter(const std::string& name);
    void Leave(bool keep = false);
    const std::filesystem::path& path() const { return folder_; }

  private:
    std::filesystem::path folder_, previous_;
};

}  // namespace support
