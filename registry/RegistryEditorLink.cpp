/*
 * Puts a key path where regedit looks for it and launches the editor. Open drives the work in a
 * fixed order: it checks the root name, opens the settings key, reads the old value so that
 * LastKeyFor can keep its top word, writes the new text, and starts the program last, because the
 * editor reads the value as it comes up. A step that fails fills problem and returns false before
 * anything is started.
 */
#include "registry/RegistryEditorLink.h"

#include "base/OwnedHandle.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <vector>

namespace {

const wchar_t kRegeditKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

const wchar_t* const kRootNames[] = {L"HKEY_CLASSES_ROOT", L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
                                     L"HKEY_CURRENT_CONFIG"};

// "HKEY_X" alone or followed by a backslash, compared as the registry compares.
bool StartsWithRoot(const std::wstring& path, size_t from) {
    // The callers keep from at or below path.size(), so the subtraction cannot wrap.
    for (const wchar_t* root : kRootNames) {
        const size_t length = lstrlenW(root);
        if (path.size() - from < length) continue;
        if (CompareStringOrdinal(path.c_str() + from, static_cast<int>(length), root, static_cast<int>(length), TRUE) !=
            CSTR_EQUAL)
            continue;
        // The name must end here: "HKEY_USERS\X" passes, "HKEY_USERSX" does not. The size is
        // compared first, which keeps the index inside the text.
        if (path.size() == from + length || path[from + length] == L'\\') return true;
    }
    return false;
}

std::wstring ReadString(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    // A missing value or one of another type reads as empty, which LastKeyFor takes as no earlier
    // setting.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return L"";
    // The size is in bytes and a stored string may lack its terminator: 4 bytes for "AB" give 3
    // elements, the last one staying zero.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return L"";
    return std::wstring(buffer.data());
}

std::wstring ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer,
    // hence the cast and the LocalFree below.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring out = text ? text : L"";
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' ')) out.pop_back();
    return out.empty() ? L"error " + std::to_wstring(error) : out;
}

}  // namespace

// "Ordinateur\HKEY_USERS\A" has its backslash at 10 and a root from 11 on, so "Ordinateur" is
// kept. "HKEY_USERS\A" has no root after its backslash, so "Computer" is used.
std::wstring RegistryEditorLink::LastKeyFor(const std::wstring& keyPath, const std::wstring& previousLastKey) {
    std::wstring top = L"Computer";
    const size_t slash = previousLastKey.find(L'\\');
    if (slash != std::wstring::npos && slash > 0 && StartsWithRoot(previousLastKey, slash + 1))
        top = previousLastKey.substr(0, slash);
    // An editor closed at the tree's top leaves that word alone.
    else if (slash == std::wstring::npos && !previousLastKey.empty() && !StartsWithRoot(previousLastKey, 0))
        top = previousLastKey;
    return top + L"\\" + keyPath;
}

std::wstring RegistryEditorLink::EditorCommandLine() {
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"regedit.exe";
    // The quotes keep a folder name with spaces in one piece when StartProgram splits the line.
    return L"\"" + std::wstring(windows) + L"\\regedit.exe\"";
}

bool RegistryEditorLink::StartProgram(const std::wstring& commandLine, std::wstring& problem) {
    // Program and arguments apart; the shell asks for elevation where the
    // editor needs it, which CreateProcess would refuse.
    std::wstring program, arguments;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        size_t close = commandLine.find(L'"', 1);
        program = commandLine.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        if (close != std::wstring::npos) arguments = commandLine.substr(close + 1);
    } else {
        // Without a space the position is npos, and substr then takes the whole line as the
        // program.
        size_t space = commandLine.find(L' ');
        program = commandLine.substr(0, space);
        if (space != std::wstring::npos) arguments = commandLine.substr(space + 1);
    }
    while (!arguments.empty() && arguments[0] == L' ') arguments.erase(0, 1);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return true;
    // Read at once, since building the message below could change the last error.
    const DWORD error = GetLastError();
    problem = error == ERROR_CANCELLED
                  ? L"Registry Editor was not started: the request to run it was declined."
                  : L"Registry Editor could not be started (" + program + L"): " + ErrorText(error);
    return false;
}

bool RegistryEditorLink::Open(const std::wstring& keyPath, std::wstring& problem) const {
    if (!StartsWithRoot(keyPath, 0)) {
        problem = L"\"" + keyPath + L"\" is not a registry key: Registry Editor cannot show it.";
        return false;
    }
    OwnedKey key;
    // Creates the key for a user who has none yet; an existing key is opened with its values
    // untouched.
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kRegeditKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                  nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS) {
        problem = L"Registry Editor's setting of the key to show could not be written: " + ErrorText(status);
        return false;
    }
    const std::wstring lastKey = LastKeyFor(keyPath, ReadString(key.Get(), L"LastKey"));
    // The size counts bytes with the terminator: the 19 characters of "Computer\HKEY_USERS" give
    // 40.
    status = RegSetValueExW(key.Get(), L"LastKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(lastKey.c_str()),
                            static_cast<DWORD>((lastKey.size() + 1) * sizeof(wchar_t)));
    key.Reset();
    if (status != ERROR_SUCCESS) {
        problem = L"Registry Editor's setting of the key to show could not be written: " + ErrorText(status);
        return false;
    }
    return starter(EditorCommandLine(), problem);
}
