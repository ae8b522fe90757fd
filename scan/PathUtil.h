// Turning file references found in registry data into paths, and asking
// whether something exists there.
#pragma once

#include <string>

#include "base/FilePath.h"  // FileApiPath and the long-path forms, for the scan's users

// Whose eyes a file reference in registry data is read with. A 32-bit
// program on 64-bit Windows (kWow64) finds %ProgramFiles% and
// %CommonProgramFiles% under "Program Files (x86)", and its System32 is
// SysWOW64; a native program (kNative) reads everything as written.
enum class PathView { kNative, kWow64 };

// The view of this thread's checks: kNative unless a PathViewScope is active.
PathView CurrentPathView();
class PathViewScope {
public:
    explicit PathViewScope(PathView view);
    ~PathViewScope();
    PathViewScope(const PathViewScope&) = delete;
    PathViewScope& operator=(const PathViewScope&) = delete;

private:
    PathView saved;
};

// Trim, unquote, expand %VARS% (as the view's program expands them),
// canonicalise "\." elements, strip "\\?\".
std::wstring NormalizePath(const std::wstring& text, PathView view = CurrentPathView());

// Expands the %VARS% of the text as the view's program expands them; a
// reference to a variable that is not set stays as written.
std::wstring ExpandPathReferences(const std::wstring& text, PathView view = CurrentPathView());

// A text that normalises every text assigned to it.
class NormalizedPath {
public:
    NormalizedPath() {}
    NormalizedPath(const std::wstring& text) : value(NormalizePath(text)) {}
    NormalizedPath(const wchar_t* text) : value(NormalizePath(text ? text : L"")) {}
    NormalizedPath& operator=(const std::wstring& text) {
        if (&text != &value) value = NormalizePath(text);
        return *this;
    }
    NormalizedPath& operator=(const wchar_t* text) { return *this = std::wstring(text ? text : L""); }
    const std::wstring& str() const { return value; }
    operator const std::wstring&() const { return value; }
    const wchar_t* c_str() const { return value.c_str(); }
    bool empty() const { return value.empty(); }

private:
    std::wstring value;
};

// A file or a folder exists at the path (false for an empty text). In the
// 32-bit view a path in System32 is also looked for in SysWOW64, where a
// 32-bit program finds it (and one in "Sysnative" in System32); what exists
// as written still counts, since native programs act on some of these
// entries too (uninstall commands, icons).
bool FileExists(const std::wstring& path, PathView view = CurrentPathView());
// The path a 32-bit program's file access lands on (System32 to SysWOW64,
// except the folders Windows exempts; Sysnative to System32); other paths
// come back unchanged.
std::wstring Wow64FileSystemPath(const std::wstring& path);
// NormalizePath, then FileExists; the normalised text is stored in path.
bool ResolveFileReference(const std::wstring& text, std::wstring& path);
// The bare name exists in one of the folders of the "path" variable.
bool FindOnSearchPath(const std::wstring& fileName);
// Appends the extension when the file name has none ("exe" and ".exe" alike).
std::wstring AddDefaultExtension(const std::wstring& path, const std::wstring& extension);
// C:\a\b.zip gives C:\a\ (normalised).
NormalizedPath FolderPart(const std::wstring& path);
// C:\a\b.zip gives b.zip; empty when the path ends in a backslash.
std::wstring FileNamePart(const std::wstring& path);
// C:\a\b.zip gives b.
std::wstring FileTitlePart(const std::wstring& path);

// White space as the wide-character classification sees it; shared with the
// checks' own trimming so that both agree.
bool IsPathSpace(wchar_t ch);
std::wstring TrimSpaces(const std::wstring& text);
