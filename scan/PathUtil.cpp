#include "scan/PathUtil.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>
#include <vector>

bool IsPathSpace(wchar_t ch) { return iswspace(ch) != 0; }

std::wstring TrimSpaces(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsPathSpace(text[begin])) ++begin;
    while (end > begin && IsPathSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

namespace {

std::wstring ExpandReferences(const std::wstring& text) {
    if (text.find(L'%') == std::wstring::npos) return text;
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return text;
    std::vector<wchar_t> buffer(needed + 1);
    DWORD got = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed + 1);
    if (got == 0 || got > needed + 1) return text;
    return std::wstring(buffer.data());
}

std::wstring Canonicalize(const std::wstring& text) {
    if (text.find(L"\\.") == std::wstring::npos) return text;
    // PathCanonicalizeW wants MAX_PATH on both sides; longer texts are left alone.
    if (text.size() >= MAX_PATH) return text;
    wchar_t out[MAX_PATH];
    if (!PathCanonicalizeW(out, text.c_str())) return text;
    return out;
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); }

std::wstring StripLongPathPrefix(const std::wstring& text) {
    if (text.size() < 6 || text.compare(0, 4, L"\\\\?\\") != 0) return text;
    if (IsAsciiLetter(text[4]) && text[5] == L':') return text.substr(4);
    if (text.size() >= 8 && CompareStringOrdinal(text.c_str() + 4, 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL)
        return L"\\\\" + text.substr(8);
    return text;
}

}  // namespace

std::wstring NormalizePath(const std::wstring& text) {
    std::wstring path = TrimSpaces(text);
    if (!path.empty() && path.front() == L'"' && path.back() == L'"') {
        path = path.size() == 1 ? std::wstring() : path.substr(1, path.size() - 2);
        path = TrimSpaces(path);
    }
    path = ExpandReferences(path);
    path = Canonicalize(path);
    return StripLongPathPrefix(path);
}

bool FileExists(const std::wstring& path) { return !path.empty() && PathFileExistsW(path.c_str()); }

bool ResolveFileReference(const std::wstring& text, std::wstring& path) {
    path = NormalizePath(text);
    return FileExists(path);
}

bool FindOnSearchPath(const std::wstring& fileName) {
    if (fileName.empty()) return false;
    std::wstring searchPath;
    DWORD needed = GetEnvironmentVariableW(L"path", nullptr, 0);
    if (needed > 0) {
        std::vector<wchar_t> buffer(needed + 1);
        DWORD got = GetEnvironmentVariableW(L"path", buffer.data(), needed + 1);
        if (got > 0 && got <= needed) searchPath.assign(buffer.data(), got);
    }
    size_t start = 0;
    for (;;) {
        size_t semicolon = searchPath.find(L';', start);
        std::wstring entry = searchPath.substr(start, semicolon == std::wstring::npos ? std::wstring::npos : semicolon - start);
        NormalizedPath folder(entry);
        std::wstring candidate = folder.str();
        // A folder that already ends in a backslash (a drive root) gets no second one.
        if (candidate.empty() || candidate.back() != L'\\') candidate += L'\\';
        candidate += fileName;
        if (FileExists(candidate)) return true;
        if (semicolon == std::wstring::npos) break;
        start = semicolon + 1;
    }
    return false;
}

std::wstring AddDefaultExtension(const std::wstring& path, const std::wstring& extension) {
    const wchar_t* name = PathFindFileNameW(path.c_str());
    const wchar_t* ext = PathFindExtensionW(name);
    if (ext && *ext) return path;
    if (extension.empty()) return path;
    if (extension[0] == L'.') return path + extension;
    return path + L"." + extension;
}

NormalizedPath FolderPart(const std::wstring& path) {
    const wchar_t* name = PathFindFileNameW(path.c_str());
    return NormalizedPath(path.substr(0, name - path.c_str()));
}

std::wstring FileNamePart(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return std::wstring();
    return PathFindFileNameW(path.c_str());
}

std::wstring FileTitlePart(const std::wstring& path) {
    std::wstring name = FileNamePart(path);
    const wchar_t* ext = PathFindExtensionW(name.c_str());
    return name.substr(0, ext - name.c_str());
}

std::wstring FullPathOf(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return std::wstring();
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
    if (fullPath.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return fullPath;
}

std::wstring FileApiPath(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12) return path;
    std::wstring full = FullPathOf(path);
    return full.empty() ? path : LongPathForm(full);
}
