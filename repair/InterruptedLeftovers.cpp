/*
 * Cleans up the backup folder from its journals: every journal found is read, the entries it names
 * are checked against what stands on the disk now, and those that pass the checks are deleted. The
 * lock is taken before the journals are looked for and stays held until the cleanup returns. The
 * paths removed and kept are collected in the result, which a second function turns into text for
 * the user.
 */
#include "repair/InterruptedLeftovers.h"

#include <windows.h>

#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/LeftoverJournal.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

namespace {

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    // The length is tested first: with a text shorter than the tail the subtraction would wrap and
    // the pointer would leave the text.
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

bool IsReadableArchive(const std::wstring& path) {
    std::vector<ArchiveMember> members;
    return ListArchiveMembers(path, members);
}

}  // namespace

LeftoverCleanup RemoveInterruptedLeftovers(const std::wstring& dataFolder) {
    LeftoverCleanup cleanup;
    std::wstring folder = BackupFolderOf(dataFolder);
    DWORD attributes = GetFileAttributesW(FileApiPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return cleanup;
    RepairLock lock(dataFolder);
    if (!lock.Held()) {
        cleanup.folderBusy = true;
        return cleanup;
    }
    for (const std::wstring& journal : FindLeftoverJournals(folder)) {
        std::vector<JournalEntry> entries;
        if (!ReadLeftoverJournal(journal, entries)) continue;
        bool allGone = true;
        for (const JournalEntry& entry : entries) {
            std::wstring path = folder + entry.name;
            DWORD found = GetFileAttributesW(FileApiPath(path).c_str());
            // Already gone counts as done: allGone stays true, so a journal whose entries have all
            // vanished is deleted too.
            if (found == INVALID_FILE_ATTRIBUTES) continue;
            bool isFolder = (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // Something else stands there now: not what the run made.
            if (isFolder != entry.isFolder || (found & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
            // Skipping a readable archive also leaves allGone true, so its journal goes while the
            // archive stays.
            if (!isFolder && EndsWithNoCase(entry.name, L".zip") && IsReadableArchive(path)) continue;
            bool removed = isFolder ? DeleteFolderTree(path + L"\\") : DeleteFileW(FileApiPath(path).c_str()) != 0;
            (removed ? cleanup.removed : cleanup.kept).push_back(path);
            allGone = allGone && removed;
        }
        // A journal whose leftovers stay is kept, to be tried again.
        if (allGone) DeleteFileW(FileApiPath(journal).c_str());
    }
    return cleanup;
}

std::wstring LeftoverCleanupText(const std::wstring& dataFolder, const LeftoverCleanup& cleanup) {
    if (cleanup.removed.empty() && cleanup.kept.empty()) return std::wstring();
    std::wstring text;
    if (!cleanup.removed.empty()) {
        size_t n = cleanup.removed.size();
        text = L"A backup or restore that was interrupted had left " + std::to_wstring(n) +
               (n == 1 ? L" unfinished file or folder" : L" unfinished files or folders") + L" in " +
               BackupFolderOf(dataFolder) + L"; " + (n == 1 ? L"it was" : L"they were") +
               L" removed. Your backups are not affected.";
    }
    // One path removed and two kept give three lines, with no line break after the last.
    for (const std::wstring& path : cleanup.kept) {
        if (!text.empty()) text += L"\r\n";
        text += L"Could not remove the unfinished " + path + L".";
    }
    return text;
}
