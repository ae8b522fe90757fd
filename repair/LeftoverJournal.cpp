/*
 * Keeps a list of names on the disk while a run is going and reads such lists back later. The
 * first Names call creates the file and writes the header; every call that succeeds has added one
 * line and flushed it before returning. Close deletes the file. The reader expects that writing
 * may have stopped at any byte, so it uses complete lines only.
 */
#include "repair/LeftoverJournal.h"

#include "base/OwnedHandle.h"
#include "base/Utf8Text.h"
#include "repair/BackupArchive.h"
#include "scan/PathUtil.h"

namespace {

const char kHeader[] = "Veltrane journal 1";
const wchar_t kPrefix[] = L"Veltrane-";
const wchar_t kExtension[] = L".journal";
const DWORD kLargestJournal = 64 << 10;

bool WriteAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size() &&
           FlushFileBuffers(file);
}

}  // namespace

bool LeftoverJournal::Names(const std::wstring& name, bool isFolder) {
    if (!IsPlainMemberName(name)) return false;
    if (!file) {
        // A name no other run holds: the process and a counter.
        static LONG counter = 0;
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            path = folder + kPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::to_wstring(InterlockedIncrement(&counter)) + kExtension;
            file.Reset(CreateFileW(FileApiPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
            // Only a name already taken, for example by a journal left from an earlier process
            // with the same id, is worth another counter value; other errors would come back.
            if (!file && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (!file) {
            path.clear();
            return false;
        }
        if (!WriteAll(file.Get(), std::string(kHeader) + "\r\n")) return false;
    }
    return WriteAll(file.Get(), (isFolder ? "folder " : "file ") + Utf8(name) + "\r\n");
}

void LeftoverJournal::Close() {
    if (!file) return;
    // The handle goes first: it was opened without delete sharing, so the deletion would fail
    // while it is open.
    file.Reset();
    DeleteFileW(FileApiPath(path).c_str());
}

std::vector<std::wstring> FindLeftoverJournals(const std::wstring& backupFolder) {
    std::vector<std::wstring> journals;
    WIN32_FIND_DATAW entry;
    const OwnedFind find(FindFirstFileW(FileApiPath(backupFolder + kPrefix + L"*" + kExtension).c_str(), &entry));
    if (!find) return journals;
    do {
        if (!(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            journals.push_back(backupFolder + entry.cFileName);
    } while (FindNextFileW(find.Get(), &entry));
    return journals;
}

bool ReadLeftoverJournal(const std::wstring& path, std::vector<JournalEntry>& entries) {
    entries.clear();
    // Write sharing is not offered, so a journal that a running process still holds open for
    // writing cannot be opened here and gives false. A link is opened as itself, not followed.
    const OwnedHandle file(CreateFileW(FileApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    std::string text(kLargestJournal, '\0');
    DWORD got = 0;
    const bool read = ReadFile(file.Get(), &text[0], kLargestJournal, &got, nullptr) != 0;
    if (!read) return false;
    text.resize(got);
    // Made, but cut off before its first line.
    if (text.empty()) return true;
    size_t at = 0;
    bool header = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A line cut off by the interruption names nothing.
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        // Only the first space splits, so names may hold spaces: "file My list.txt" gives the kind
        // "file" and the name "My list.txt".
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string kind = line.substr(0, space), name = line.substr(space + 1);
        if (kind != "file" && kind != "folder") continue;
        // This call only measures; it gives 0 for an empty name or invalid UTF-8, and the line is
        // then passed over.
        int n =
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), static_cast<int>(name.size()), nullptr, 0);
        if (n <= 0) continue;
        JournalEntry entry;
        entry.name.resize(n);
        MultiByteToWideChar(CP_UTF8, 0, name.c_str(), static_cast<int>(name.size()), &entry.name[0], n);
        entry.isFolder = kind == "folder";
        // Checked again on reading, because the cleanup joins this name to the backup folder's
        // path and deletes what it finds there.
        if (IsPlainMemberName(entry.name)) entries.push_back(entry);
    }
    // Still false when the text held no complete line, unlike the empty file above.
    return header;
}
