// The ignore list ("IgnoreList.dat" in the user's data folder), read with the
// base's TextFileReader.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextFileReader.h"

// One line of the list taken apart: "<prefix>;<key path>|<value name>|<data>",
// split at the first ";" (at index 0, 1 or 2) and at the last two bars.
struct IgnoreEntry {
    std::wstring_view keyPath;    // empty when only one bar follows the ";"
    std::wstring_view valueName;  // "{Default}" stands for a key's default value
    std::wstring_view data;
};

// False for a line that can never match: no ";" before index 3, or no bar after it.
bool ParseIgnoreEntry(std::wstring_view line, IgnoreEntry& entry);

// The entries in file order, indexed once when they are set, so that a lookup
// costs about the same whatever the length of the list. Matching compares the
// full key path, the value name and the data, each as lstrcmpiW does (without
// regard to case, in the thread's locale, up to a NUL).
class IgnoreList {
public:
    IgnoreList();
    explicit IgnoreList(std::vector<std::wstring> lines) : IgnoreList() { Assign(std::move(lines)); }
    IgnoreList& operator=(std::vector<std::wstring> lines) {
        Assign(std::move(lines));
        return *this;
    }
    IgnoreList& operator=(std::initializer_list<std::wstring> lines) {
        Assign(std::vector<std::wstring>(lines));
        return *this;
    }

    // Replaces the lines (malformed ones are kept, and never match).
    void Assign(std::vector<std::wstring> lines);
    // Replaces the lines with those of an ignore file: every non-empty line
    // ended by a line feed (none when the file is missing or cannot be opened).
    void LoadFile(const std::wstring& path);
    void clear() { Assign({}); }
    bool empty() const { return Size() == 0; }
    size_t Size() const;
    // The lines as they were set, in file order.
    std::wstring Line(size_t index) const;
    std::vector<std::wstring> Lines() const;

    // fullPath is the key's path with its root name; an empty valueName is the
    // default value; data "ERR" (a value that could not be read as text) is empty.
    bool Matches(const std::wstring& fullPath, const std::wstring& valueName, const std::wstring& data) const;

    class Index;

private:
    std::shared_ptr<const Index> index;
};

bool operator==(const IgnoreList& list, const std::vector<std::wstring>& lines);
inline bool operator==(const std::vector<std::wstring>& lines, const IgnoreList& list) { return list == lines; }

// True when an entry of App().ignoreList names this candidate finding.
// root 0 means keyPath is already the full path.
bool IsIgnored(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data);
// App().ignoreList.LoadFile of "IgnoreList.dat" in the folder (given
// with its trailing backslash).
void LoadIgnoreList(const std::wstring& dataFolder);
