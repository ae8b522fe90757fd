// The ignore list ("IgnoreList.dat" beside the program) and the small line
// reader that recognises a text file's encoding by its byte-order mark.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// True when an entry of App().ignoreList names this candidate finding.
// root 0 means keyPath is already the full path.
bool IsIgnored(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data);
// Replaces App().ignoreList with the lines of "IgnoreList.dat" in the folder
// (given with its trailing backslash).
void LoadIgnoreList(const std::wstring& programFolder);

class TextFileReader {
public:
    enum Encoding { kOem, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

    TextFileReader() {}
    ~TextFileReader() { Close(); }
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    bool Open(const std::wstring& path);
    // Next line without its line feed; false when the end came first (the
    // text read before the end is still in line).
    bool ReadLine(std::wstring& line);
    void Close();
    Encoding GetEncoding() const { return encoding; }

private:
    bool ReadByteLine(std::string& bytes);

    FILE* file = nullptr;
    Encoding encoding = kOem;
};
