// Key scripts: the token names the checkers share, and the headless run
// that draws what a real window or page should show after them.
#include "keyscript.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "cp437.h"
#include "headless.h"
#include "key_codes.h"
#include "scritem.h"
#include "shell.h"

namespace {

// Keys after Alt+N answer the generation run's messages, which drop keys
// that were waiting before they appeared. A real user presses each while
// it shows; here each is pressed a virtual second after the one before,
// from an hour on, long after the run has drawn its first message.
constexpr int64_t kAfterAltNMs = 3600000;
int64_t g_nextPressMs = headless::kNow;  // kNow until Alt+N is scripted

void Press(int key) {
    headless::press(key, g_nextPressMs);
    if (g_nextPressMs != headless::kNow) g_nextPressMs += 1000;
}

bool Script(const std::string& token) {
    const struct {
        const char* name;
        int key;
    } kKeys[] = {
        {"Return", support::kEnter},
        {"Escape", support::kEsc},
        {"BackSpace", support::kBackspace},
        {"space", ' '},
        {"Tab", support::kTab},
        {"Up", support::kUp},
        {"Down", support::kDown},
        {"Left", support::kLeft},
        {"Right", support::kRight},
        {"alt+n", support::kAltN},
    };
    if (token.rfind("t:", 0) == 0) {
        for (int byte : cp437_from_utf8(token.substr(2))) Press(byte);
        return true;
    }
    for (const auto& k : kKeys) {
        if (token == k.name) {
            Press(k.key);
            if (token == "alt+n" && g_nextPressMs == headless::kNow) g_nextPressMs = kAfterAltNMs;
            return true;
        }
    }
    std::printf("unknown key name '%s'\n", token.c_str());
    return false;
}

}  // namespace

bool ScriptKeys(const std::string& keys) {
    g_nextPressMs = headless::kNow;
    std::stringstream list(keys);
    std::string token;
    while (std::getline(list, token, ','))
        if (!token.empty() && !Script(token)) return false;
    return true;
}

bool RunProgramOnKeys() {
    std::memset(&ScrItem, 0, sizeof ScrItem);
    try {
        RunZentrello();
    } catch (const headless::ScriptExhausted&) {
        return false;
    }
    return true;
}
