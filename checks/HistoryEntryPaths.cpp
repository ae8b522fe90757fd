/*
 * Turns the value name of a program-use entry into a full drive path and tells whether that file
 * is gone. The UserAssist and MuiCache functions first undo their list's own notation, then hand
 * the rest to ProgramPathOf, which resolves a leading known folder and normalizes the path. An
 * empty result means that no file is named, so callers must skip it.
 */
#include "checks/HistoryEntryPaths.h"

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include "checks/CheckText.h"
#include "scan/PathUtil.h"

namespace {

const size_t kGuidLength = 38;  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

bool EndsWithText(const std::wstring& text, const wchar_t* suffix, size_t& cut) {
    const size_t length = wcslen(suffix);
    // A text that is nothing but the suffix does not count, as no path would be left before it.
    if (text.size() <= length) return false;
    cut = text.size() - length;
    return lstrcmpiW(text.c_str() + cut, suffix) == 0;
}

// "X:\..." with nothing a file name cannot hold: no wildcard, quote, pipe,
// angle bracket or a second colon (a stream or another program's notation).
bool IsFullDrivePath(const std::wstring& path) {
    if (path.size() < 4 || !IsAsciiLetter(path[0]) || path[1] != L':' || path[2] != L'\\') return false;
    // The search starts at index 2 to pass over the drive's own colon.
    return path.find_first_of(L"*?\"<>|:", 2) == std::wstring::npos;
}

}  // namespace

// For example P is letter 15, and (15 + 13) % 26 = 2 gives C.
std::wstring Rot13(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& ch : out) {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(L'A' + (ch - L'A' + 13) % 26);
        else if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(L'a' + (ch - L'a' + 13) % 26);
    }
    return out;
}

std::wstring KnownFolderPath(const std::wstring& guidText) {
    if (guidText.size() != kGuidLength || guidText.front() != L'{' || guidText.back() != L'}') return std::wstring();
    std::wstring copy = guidText;
    GUID id;
    if (FAILED(IIDFromString(&copy[0], &id))) return std::wstring();
    // Without KF_FLAG_DONT_VERIFY a folder that is not there fails: then
    // nothing below it can be judged.
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder) path = folder;
    // Runs on failure too; CoTaskMemFree accepts a null pointer.
    CoTaskMemFree(folder);
    return path;
}

std::wstring ProgramPathOf(const std::wstring& text) {
    std::wstring path = TrimSpaces(text);
    if (!path.empty() && path[0] == L'{') {
        // At least 40 characters are needed: the 38 of the GUID, a backslash at index 38 and one
        // more after it.
        if (path.size() <= kGuidLength + 1 || path[kGuidLength] != L'\\') return std::wstring();
        const std::wstring folder = KnownFolderPath(path.substr(0, kGuidLength));
        if (folder.empty()) return std::wstring();
        path = JoinPath(folder, path.substr(kGuidLength + 1));
    }
    // These lists record the paths that programs really ran from: read as written.
    path = NormalizePath(path, PathView::kNative);
    return IsFullDrivePath(path) ? path : std::wstring();
}

std::wstring UserAssistProgramPath(const std::wstring& valueName) { return ProgramPathOf(Rot13(valueName)); }

std::wstring MuiCacheProgramPath(const std::wstring& valueName) {
    static const wchar_t* const kFieldSuffixes[] = {L".FriendlyAppName", L".ApplicationCompany"};
    for (const wchar_t* suffix : kFieldSuffixes) {
        size_t cut = 0;
        // In "C:\Tools\app.exe.FriendlyAppName" cut is 16, which leaves "C:\Tools\app.exe".
        if (EndsWithText(valueName, suffix, cut)) return ProgramPathOf(valueName.substr(0, cut));
    }
    return ProgramPathOf(valueName);
}

bool ProgramFileGone(const std::wstring& path) {
    if (!IsFullDrivePath(path)) return false;
    const wchar_t root[] = {path[0], L':', L'\\', 0};
    if (GetDriveTypeW(root) != DRIVE_FIXED) return false;
    if (GetFileAttributesW(FileApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    // Must be read straight after the failed call, before another API call can overwrite it.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
