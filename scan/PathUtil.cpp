/*
 * Turns path texts with quotes, variables and dot segments into paths that can be looked up, and
 * tests whether they exist as a native or a 32-bit program sees them. NormalizePath does the
 * cleaning and FileExists the test; ResolveFileReference joins the two, and FindOnSearchPath tries
 * the folders of the path variable in turn. The view can also be held per thread, where a
 * PathViewScope sets it for its own lifetime.
 */
#include "scan/PathUtil.h"

#include <shlwapi.h>
#include <windows.h>

#include <cwctype>
#include <vector>

#include "base/Environment.h"

bool IsPathSpace(wchar_t ch) { return iswspace(ch) != 0; }

std::wstring TrimSpaces(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsPathSpace(text[begin])) ++begin;
    while (end > begin && IsPathSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

namespace {

// A Win32 slot rather than thread_local: the compiler's emulated thread
// locals go through winpthreads' key lock, which was seen spinning forever in
// the window thread (settings page, second start of the program).
const DWORD pathViewSlot = TlsAlloc();

void SetThreadPathView(PathView view) {
    // The slot starts as null in every thread, which stands for kNative.
    TlsSetValue(pathViewSlot, reinterpret_cast<void*>(static_cast<INT_PTR>(view) + 1));
}

bool SameText(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

// Compares characters only: "System32Old" starts with "System32", so a caller that means whole
// folders must also check for a backslash after the prefix.
bool StartsWithText(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && SameText(text.c_str(), prefix.size(), prefix.c_str(), prefix.size());
}

// %ProgramFiles% and %CommonProgramFiles% as a 32-bit program has them: the
// "(x86)" variables of a 64-bit process hold its values.
std::wstring Wow64References(const std::wstring& text) {
    static const wchar_t* const kRedirected[] = {L"ProgramFiles", L"CommonProgramFiles"};
    std::wstring out;
    size_t at = 0;
    for (;;) {
        size_t open = text.find(L'%', at);
        size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        std::wstring name = text.substr(open + 1, close - open - 1);
        out.append(text, at, open - at);
        // With "ProgramFiles(x86)" set, "%ProgramFiles%\App" becomes "%ProgramFiles(x86)%\App";
        // without that variable the name stays as it was.
        for (const wchar_t* redirected : kRedirected) {
            if (SameText(name.c_str(), name.size(), redirected, wcslen(redirected)) &&
                !EnvironmentVariable((name + L"(x86)").c_str()).empty()) {
                name += L"(x86)";
                break;
            }
        }
        out += L'%' + name + L'%';
        at = close + 1;
    }
    return out + text.substr(at);
}

}  // namespace

std::wstring ExpandPathReferences(const std::wstring& original, PathView view) {
    if (original.find(L'%') == std::wstring::npos) return original;
    const std::wstring text = view == PathView::kWow64 ? Wow64References(original) : original;
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return text;
    std::vector<wchar_t> buffer(needed + 1);
    DWORD got = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed + 1);
    // The environment may grow between the two calls. A result that no longer fits is reported as
    // a larger size, and the text goes back unexpanded rather than cut.
    if (got == 0 || got > needed + 1) return text;
    return std::wstring(buffer.data());
}

namespace {

std::wstring Canonicalize(const std::wstring& text) {
    if (text.find(L"\\.") == std::wstring::npos) return text;
    // PathCanonicalizeW wants MAX_PATH on both sides; longer texts are left alone.
    if (text.size() >= MAX_PATH) return text;
    wchar_t out[MAX_PATH];
    if (!PathCanonicalizeW(out, text.c_str())) return text;
    return out;
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); }

// "\\?\C:\a" becomes "C:\a" and "\\?\UNC\server\share" becomes "\\server\share". Other forms, such
// as a volume name, keep the prefix because they mean nothing without it. Six characters are the
// shortest match, "\\?\C:".
std::wstring StripLongPathPrefix(const std::wstring& text) {
    if (text.size() < 6 || text.compare(0, 4, L"\\\\?\\") != 0) return text;
    if (IsAsciiLetter(text[4]) && text[5] == L':') return text.substr(4);
    if (text.size() >= 8 && CompareStringOrdinal(text.c_str() + 4, 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL)
        return L"\\\\" + text.substr(8);
    return text;
}

}  // namespace

// Undoes the offset of SetThreadPathView: 0 is a thread that has set no view yet, any other value
// is the view plus 1.
PathView CurrentPathView() {
    INT_PTR stored = reinterpret_cast<INT_PTR>(TlsGetValue(pathViewSlot));
    return stored == 0 ? PathView::kNative : static_cast<PathView>(stored - 1);
}

// The former view is read before the new one is set, so scopes nest. A scope must end on the
// thread that began it, as the slot belongs to that thread.
PathViewScope::PathViewScope(PathView view) : saved(CurrentPathView()) { SetThreadPathView(view); }

PathViewScope::~PathViewScope() { SetThreadPathView(saved); }

std::wstring Wow64FileSystemPath(const std::wstring& path) {
    // Folders below System32 that every program shares.
    static const wchar_t* const kExempt[] = {L"catroot",      L"catroot2", L"driverstore",
                                             L"drivers\\etc", L"logfiles", L"spool"};
    std::wstring windows = EnvironmentVariable(L"windir");
    if (windows.empty()) return path;
    if (windows.back() != L'\\') windows += L'\\';
    for (const wchar_t* folder : {L"System32", L"Sysnative"}) {
        const std::wstring prefix = windows + folder;
        if (!StartsWithText(path, prefix) || (path.size() > prefix.size() && path[prefix.size()] != L'\\')) continue;
        const std::wstring rest = path.substr(prefix.size());
        // Sysnative is the name by which a 32-bit program reaches the real System32; a 64-bit
        // process has no such folder.
        if (wcscmp(folder, L"Sysnative") == 0) return windows + L"System32" + rest;
        for (const wchar_t* exempt : kExempt) {
            // The backslash check keeps the exemption to whole folders: "System32\spool\x" stays,
            // while "System32\spooler.dll" goes to SysWOW64.
            const std::wstring below = std::wstring(L"\\") + exempt;
            if (StartsWithText(rest, below) && (rest.size() == below.size() || rest[below.size()] == L'\\'))
                return path;
        }
        return windows + L"SysWOW64" + rest;
    }
    return path;
}

// The order matters: quotes come off only once outer spaces are gone, and variables are expanded
// before dot segments are resolved, since a value may bring some in. Quotes are removed only as a
// pair around the whole text; a lone quote mark gives an empty path.
std::wstring NormalizePath(const std::wstring& text, PathView view) {
    std::wstring path = TrimSpaces(text);
    if (!path.empty() && path.front() == L'"' && path.back() == L'"') {
        path = path.size() == 1 ? std::wstring() : path.substr(1, path.size() - 2);
        path = TrimSpaces(path);
    }
    path = ExpandPathReferences(path, view);
    path = Canonicalize(path);
    return StripLongPathPrefix(path);
}

// The path is tried as it stands in both views, so kWow64 accepts a file in either the native or
// the redirected folder. Folders count as existing too.
bool FileExists(const std::wstring& path, PathView view) {
    if (path.empty()) return false;
    if (PathFileExistsW(path.c_str())) return true;
    if (view != PathView::kWow64) return false;
    const std::wstring redirected = Wow64FileSystemPath(path);
    return redirected != path && PathFileExistsW(redirected.c_str());
}

bool ResolveFileReference(const std::wstring& text, std::wstring& path) {
    path = NormalizePath(text);
    return FileExists(path);
}

bool FindOnSearchPath(const std::wstring& fileName) {
    if (fileName.empty()) return false;
    const std::wstring searchPath = EnvironmentVariable(L"path");
    size_t start = 0;
    for (;;) {
        size_t semicolon = searchPath.find(L';', start);
        std::wstring entry =
            searchPath.substr(start, semicolon == std::wstring::npos ? std::wstring::npos : semicolon - start);
        NormalizedPath folder(entry);
        std::wstring candidate = folder.str();
        // A folder that already ends in a backslash (a drive root) gets no second one.
        if (candidate.empty() || candidate.back() != L'\\') candidate += L'\\';
        candidate += fileName;
        if (FileExists(candidate)) return true;
        // Tested after the lookup, so that the last entry, which no semicolon ends, is tried too.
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

// The folder text is cut just after its last backslash: "C:\a\b.txt" gives "C:\a\".
NormalizedPath FolderPart(const std::wstring& path) {
    const wchar_t* name = PathFindFileNameW(path.c_str());
    return NormalizedPath(path.substr(0, name - path.c_str()));
}

std::wstring FileNamePart(const std::wstring& path) {
    // PathFindFileNameW would return "b\" for "C:\a\b\", but such a path names no file.
    if (!path.empty() && path.back() == L'\\') return std::wstring();
    return PathFindFileNameW(path.c_str());
}

// Only the last extension goes: "a.tar.gz" gives "a.tar". Without one, ext points at the end and
// the whole name stays.
std::wstring FileTitlePart(const std::wstring& path) {
    std::wstring name = FileNamePart(path);
    const wchar_t* ext = PathFindExtensionW(name.c_str());
    return name.substr(0, ext - name.c_str());
}
