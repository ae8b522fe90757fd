// Editing "IgnoreList.dat" from the program: entries in the form the ignore
// list reads ("1;" key path "|" value name "|" data), appended or removed,
// and the file rewritten through a temporary file and a rename so that a
// failure never leaves half a file. LoadIgnoreList reads the result.
//
//   IgnoreListFile file(folder); std::wstring problem;
//   if (file.Load(problem)) { file.Append(entry); file.Save(problem); }
#pragma once

#include <string>
#include <vector>

#include "scan/ScanResult.h"

struct IgnoreEntryParts {
    std::wstring keyPath, valueName, data;
    bool wellFormed = false;  // has the ";" early enough and a "|": it can match
};

// The parts of an entry as the ignore list's matching splits it.
IgnoreEntryParts SplitIgnoreEntry(const std::wstring& entry);

// The entry that makes the ignore list drop a candidate with this full key
// path, value name (empty: the default value) and data ("ERR" reads as
// empty). False, with the reason in problem, when the format cannot hold it.
bool MakeIgnoreEntry(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data,
                     std::wstring& entry, std::wstring& problem);
// The entry for a finding, with the data its check asked the ignore list about.
bool IgnoreEntryForFinding(const ScanResult& finding, std::wstring& entry, std::wstring& problem);

class IgnoreListFile {
public:
    // The folder with its trailing backslash, as LoadIgnoreList takes it.
    explicit IgnoreListFile(const std::wstring& dataFolder);

    // Reads the entries the ignore list loads; a missing file is an empty
    // list. False when the file exists but cannot be read or rewritten.
    bool Load(std::wstring& problem);
    const std::vector<std::wstring>& Entries() const { return entries; }
    void Append(const std::wstring& entry) { entries.push_back(entry); }
    bool Remove(size_t index);
    // UTF-16 with a byte-order mark, lines ended by a line feed alone.
    bool Save(std::wstring& problem);
    const std::wstring& Path() const { return path; }

private:
    std::wstring path;
    std::vector<std::wstring> entries;
    // A last line without its line feed is never loaded; it stays last, unloaded.
    std::wstring unterminatedTail;
};
