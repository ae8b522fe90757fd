/*
 * Prepares paths for file calls in two steps: a long path is first made absolute and normalised,
 * then given its prefix. Short ones skip both steps.
 */
#include "base/FilePath.h"

#include <windows.h>

#include <vector>

namespace {

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); }

}  // namespace

std::wstring FullPathOf(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return std::wstring();
        // On success n leaves out the terminator and is below the buffer's size. Otherwise n is
        // the size needed, and the loop asks again with a larger buffer.
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

std::wstring LongPathForm(const std::wstring& fullPath) {
    // CreateDirectoryW stops 12 characters short of the limit (room for an 8.3 name).
    if (fullPath.size() < MAX_PATH - 12) return fullPath;
    if (fullPath.compare(0, 4, L"\\\\?\\") == 0 || fullPath.compare(0, 4, L"\\\\.\\") == 0) return fullPath;
    if (fullPath.size() >= 3 && IsAsciiLetter(fullPath[0]) && fullPath[1] == L':' && fullPath[2] == L'\\')
        return L"\\\\?\\" + fullPath;
    // The two leading backslashes give way to the prefix: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (fullPath.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return fullPath;
}

std::wstring FileApiPath(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12) return path;
    std::wstring full = FullPathOf(path);
    return full.empty() ? path : LongPathForm(full);
}
