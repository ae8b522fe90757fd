/*
 * Builds ignore list entries that split back into the same parts, and edits the file that holds
 * them. An IgnoreListFile works on a copy in memory: Load fills it, Append and Remove change it,
 * and nothing reaches the disk before Save writes the whole text anew. Load empties the copy
 * first, so Save should follow only a Load that returned true; after a failed one it would write a
 * list without the old entries.
 */
#include "scan/IgnoreListFile.h"

#include <windows.h>

#include "base/ReplacingFile.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {

const wchar_t* const kRootNames[] = {L"HKEY_CLASSES_ROOT\\", L"HKEY_CURRENT_USER\\", L"HKEY_LOCAL_MACHINE\\",
                                     L"HKEY_USERS\\"};

bool StartsWithRootName(const std::wstring& keyPath) {
    for (const wchar_t* root : kRootNames) {
        size_t n = wcslen(root);
        // The path must be longer than the root name with its backslash: "HKEY_USERS\" alone (11
        // characters) is refused, "hkey_users\S" passes, as case does not count.
        if (keyPath.size() > n &&
            CompareStringOrdinal(keyPath.c_str(), static_cast<int>(n), root, static_cast<int>(n), TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

bool WriteAll(HANDLE file, const std::wstring& text) {
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t)), written = 0;
    return WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
}

}  // namespace

IgnoreEntryParts SplitIgnoreEntry(const std::wstring& entry) {
    IgnoreEntryParts parts;
    IgnoreEntry split;
    if (!ParseIgnoreEntry(entry, split)) return parts;
    parts.keyPath = split.keyPath;
    parts.valueName = split.valueName;
    parts.data = split.data;
    parts.wellFormed = true;
    return parts;
}

bool MakeIgnoreEntry(const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data,
                     std::wstring& entry, std::wstring& problem) {
    // The same two replacements that IgnoreList::Matches makes for a candidate; without them the
    // entry would not equal the finding it was made from.
    std::wstring name = valueName.empty() ? std::wstring(L"{Default}") : valueName;
    std::wstring text = data == L"ERR" ? std::wstring() : data;
    if (!StartsWithRootName(keyPath)) {
        problem =
            L"The key path must start with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or "
            L"HKEY_USERS and a backslash.";
        return false;
    }
    // Entries are split at their last two bars, so a bar in the name or the data would move the
    // split. One in the key path does no harm: "1;HKEY_USERS\a|b|n|d" still gives
    // "HKEY_USERS\a|b", "n" and "d".
    if (name.find(L'|') != std::wstring::npos) {
        problem = L"The value name holds \"|\", which separates the parts of an ignore list entry.";
        return false;
    }
    if (text.find(L'|') != std::wstring::npos) {
        problem = L"The data holds \"|\", which separates the parts of an ignore list entry.";
        return false;
    }
    if ((keyPath + name + text).find(L'\n') != std::wstring::npos) {
        problem = L"It holds a line break, which ends an ignore list entry.";
        return false;
    }
    entry = L"1;" + keyPath + L"|" + name + L"|" + text;
    return true;
}

bool IgnoreEntryForFinding(const ScanResult& finding, std::wstring& entry, std::wstring& problem) {
    return MakeIgnoreEntry(finding.keyPath, finding.valueName, finding.ignoreData, entry, problem);
}

IgnoreListFile::IgnoreListFile(const std::wstring& dataFolder) : path(dataFolder + L"IgnoreList.dat") {}

bool IgnoreListFile::Load(std::wstring& problem) {
    entries.clear();
    unterminatedTail.clear();
    if (!FileExists(path)) return true;
    TextFileReader reader;
    if (!reader.Open(path)) {
        problem = L"The ignore list could not be opened: " + path;
        return false;
    }
    TextFileReader::Encoding encoding = reader.GetEncoding();
    if (encoding == TextFileReader::kUtf32Le || encoding == TextFileReader::kUtf32Be) {
        problem = L"The ignore list is saved as UTF-32, which it cannot be read in; save it as UTF-8 or UTF-16.";
        return false;
    }
    std::wstring line;
    while (reader.ReadLine(line))
        if (!line.empty()) entries.push_back(line);
    // What the last, failing ReadLine left in the line is text without a line feed.
    unterminatedTail = line;
    return true;
}

bool IgnoreListFile::Remove(size_t index) {
    if (index >= entries.size()) return false;
    entries.erase(entries.begin() + index);
    return true;
}

bool IgnoreListFile::Save(std::wstring& problem) {
    std::wstring text = L"\xFEFF";
    for (const std::wstring& entry : entries) text += entry + L"\n";
    // Written after all entries and again without a line feed, so appended entries do not run into
    // it and it stays unloaded.
    text += unterminatedTail;
    ReplacingFile file;
    // The order matters: Commit is reached only when the text is completely written and flushed.
    if (!file.Create(path) || !WriteAll(file.Handle(), text) || !FlushFileBuffers(file.Handle()) || !file.Commit()) {
        problem = L"The ignore list could not be written: " + path;
        return false;
    }
    return true;
}
