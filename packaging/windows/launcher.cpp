// What the Start menu entry starts: Zentrello in the folder
// Documents\Zentrello. The program reads its templates from its current
// folder and writes its programs (Menu.c, Menu.pas, ...) there, so this
// makes the folder on the first start with the shipped templates, those of
// the target languages' table, copied in. A template already
// there is the user's (maybe edited) and is never overwritten. The program
// and the templates are found beside this launcher (templates\ under its
// folder), so an unpacked folder works as well as an installed one.
// The exit code is the program's, or 1 when the folder cannot be had
// (Documents unknown, or Documents\Zentrello something other than a
// folder), said in a message box.
#include <shlobj.h>
#include <windows.h>

#include <string>

namespace {

int Fail(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"Zentrello", MB_OK | MB_ICONERROR);
    return 1;
}

// The folder this launcher lies in, with a trailing backslash.
std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L"";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    PWSTR documents = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents) != S_OK)
        return Fail(L"Windows names no Documents folder, so there is no place for Zentrello's.");
    const std::wstring folder = std::wstring(documents) + L"\\Zentrello";
    CoTaskMemFree(documents);

    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(folder +
                    L" is not a folder; move it away so that Zentrello can make its folder there.");
    if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(L"Zentrello could not make the folder " + folder + L".");

    const std::wstring own = OwnFolder();
    const wchar_t* const templates[] = {
#include "launcher_templates.h"
    };
    for (const wchar_t* name : templates) {
        // Fails, keeping the user's file, when one is there.
        CopyFileW((own + L"templates\\" + name).c_str(), (folder + L"\\" + name).c_str(), TRUE);
    }

    std::wstring program = own + L"zentrello.exe";
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return Fail(L"Zentrello could not start " + program + L".");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
