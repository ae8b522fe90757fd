#include "scan/CommandLine.h"

#include <windows.h>

#include "base/Environment.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"

namespace {

bool SameText(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

bool HasFolder(const std::wstring& path) { return path.find_first_of(L"\\/:") != std::wstring::npos; }

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(FileApiPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasUnresolvedReference(const std::wstring& text) { return text.find(L'%') != std::wstring::npos; }

// The first argument as a host program reads it: the quoted text, or the
// text up to the stop characters.
std::wstring FirstArgument(const std::wstring& arguments, const wchar_t* stops, std::wstring* rest = nullptr) {
    const std::wstring text = TrimSpaces(arguments);
    std::wstring argument, after;
    if (!text.empty() && text.front() == L'"') {
        const size_t close = text.find(L'"', 1);
        argument = text.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        if (close != std::wstring::npos) after = text.substr(close + 1);
    } else {
        const size_t stop = text.find_first_of(stops);
        argument = text.substr(0, stop);
        if (stop != std::wstring::npos) after = text.substr(stop);
    }
    if (rest) *rest = after;
    return TrimSpaces(argument);
}

// The library that a host program loads, or an empty text.
std::wstring HostedLibrary(const std::wstring& program, const std::wstring& arguments) {
    const std::wstring name = FileTitlePart(program);
    if (SameText(name, L"rundll32")) {
        // "rundll32 lib.dll,Entry args": the library ends at the comma (a
        // path with spaces needs no quotes), or at white space without one.
        const std::wstring text = TrimSpaces(arguments);
        if (!text.empty() && text.front() == L'"') return FirstArgument(text, L"");
        if (text.find(L',') != std::wstring::npos) return FirstArgument(text, L",");
        return FirstArgument(text, L" \t");
    }
    if (SameText(name, L"regsvr32")) {
        std::wstring rest = arguments;
        for (;;) {
            const std::wstring argument = FirstArgument(rest, L" \t", &rest);
            if (argument.empty()) return argument;
            if (argument.front() != L'/' && argument.front() != L'-') return argument;
        }
    }
    return std::wstring();
}

std::wstring WindowsFolder() { return EnvironmentVariable(L"windir"); }

bool InFolder(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return false;
    return FileExists(folder.back() == L'\\' ? folder + name : folder + L'\\' + name);
}

// A path names the file there; a bare name is looked for where both
// CreateProcess and LoadLibrary look: the system folder, the Windows folder,
// the search path. Folders are neither programs nor libraries.
bool FileFound(const std::wstring& candidate, const wchar_t* defaultExtension) {
    const std::wstring normalized = NormalizePath(candidate);
    if (normalized.empty()) return false;
    const std::wstring path = AddDefaultExtension(normalized, defaultExtension);
    if (HasFolder(path)) return FileExists(path) && !IsFolder(path);
    const std::wstring windows = WindowsFolder();
    return InFolder(windows.empty() ? windows : windows + L"\\System32", path) || InFolder(windows, path) ||
           FindOnSearchPath(path);
}

// The unquoted program: the shortest stretch up to white space that names a
// program, else the first token. Sets arguments to what follows it.
void ReadUnquotedProgram(const std::wstring& line, const ProgramTest& programExists, CommandFiles& files,
                         std::wstring& arguments) {
    const size_t firstEnd = line.find_first_of(L" \t");
    files.program = line.substr(0, firstEnd);
    if (HasUnresolvedReference(files.program)) {
        files.programFound = true;  // cannot be tested
        return;
    }
    for (size_t end = firstEnd;;) {
        const std::wstring candidate = line.substr(0, end);
        if (!candidate.empty() && !HasUnresolvedReference(candidate) && programExists(candidate)) {
            files.program = candidate;
            files.programFound = true;
            if (end != std::wstring::npos) arguments = line.substr(end);
            return;
        }
        if (end == std::wstring::npos) return;
        end = line.find_first_not_of(L" \t", end);
        if (end == std::wstring::npos) return;
        end = line.find_first_of(L" \t", end);
    }
}

}  // namespace

bool ProgramFileExists(const std::wstring& candidate) { return FileFound(candidate, L".exe"); }

bool LibraryFileExists(const std::wstring& candidate) { return FileFound(candidate, L".dll"); }

CommandFiles ReadCommandLine(const std::wstring& commandLine, const ProgramTest& programExists) {
    CommandFiles files;
    const NamedFile named = FileNamedBy(commandLine);
    if (!named.NamesFile()) {
        files.programFound = true;
        return files;
    }
    std::wstring line = TrimSpaces(ExpandPathReferences(named.text));
    std::wstring arguments;
    bool quoted = false;
    if (!line.empty() && line.front() == L'"') {
        const size_t close = line.find(L'"', 1);
        if (close != std::wstring::npos) {
            quoted = true;
            files.program = TrimSpaces(line.substr(1, close - 1));
            arguments = line.substr(close + 1);
        } else {
            line = TrimSpaces(line.substr(1));  // a lone leading quote
        }
    }
    if (quoted)
        files.programFound = HasUnresolvedReference(files.program) || programExists(files.program);
    else
        ReadUnquotedProgram(line, programExists, files, arguments);
    if (!files.programFound) return files;
    files.library = HostedLibrary(files.program, arguments);
    if (!files.library.empty() && !HasUnresolvedReference(files.library))
        files.libraryFound = LibraryFileExists(files.library);
    return files;
}
