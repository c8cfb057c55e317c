// Shared by the generator tests: a screen test run in a fresh temporary
// current directory, and small file helpers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "buildmenu.h"
#include "files.h"
#include "menugen.h"
#include "screen_test.h"
#include "scritem.h"
#include "visible.h"

namespace generator_test {

using support::ReadFile;
using support::Visible;
using support::WriteFile;

inline bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Names of the files in a folder (the current one), sorted, space separated.
inline std::string Listing(const std::string& folder = ".") {
    std::set<std::string> sorted;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        sorted.insert(entry.path().filename().string());
    }
    std::string names;
    for (const std::string& name : sorted) names += (names.empty() ? "" : " ") + name;
    return names;
}

// The temporary files of a run in a folder (names holding ".tmp"), space
// separated; "" when none.
inline std::string Temporaries(const std::string& folder = ".") {
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            left += entry.path().filename().string() + " ";
    return left;
}

// Runs `body` in a forked child, so that limits, mounts and exits stay
// there, and returns the text it returned (its findings; "" when none). A
// child that ends otherwise gives a line saying how it ended.
inline std::string InChild(const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string report = body();
        std::fflush(nullptr);
        const ssize_t put = write(channel[1], report.data(), report.size());
        _exit(put == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string report;
    char block[512];
    for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;)
        report.append(block, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (the child ended with status " + std::to_string(status) + ")";
    return report;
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
    // A fresh folder of its own for case `index` of a table, made the
    // current directory; LeaveCaseFolder goes back to the test's folder.
    void EnterCaseFolder(size_t index) {
        const std::filesystem::path folder = folder_.path() / ("case" + std::to_string(index));
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
    }
    void LeaveCaseFolder() { std::filesystem::current_path(folder_.path()); }
    void TearDown() override {
        folder_.Leave();
        ScreenTest::TearDown();
    }
    support::TempFolder folder_;
};
