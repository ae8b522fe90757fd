// Puts a backup archive back: its registry exports into the registry (only
// additions: a backup never deletes) and its shortcut copies back where the
// backup took them from. Writes only inside a restore folder that it creates
// itself inside the Backup folder, to the registry, and to shortcut paths.
#pragma once

#include <string>
#include <vector>

enum RestoreOutcome {
    kRestoreDone,
    kRestoreArchiveMissing,     // no file at the path
    kRestoreNotAnArchive,       // a folder or other thing that is not an archive file
    kRestoreArchiveUnreadable,  // not a readable ZIP archive; nothing was written
    kRestoreIncomplete,         // something could not be put back; problems tells what
    kRestoreLocked,             // a repair or restore of the data folder runs; nothing was touched
    // Refused before anything was written: the seal does not verify, or an
    // export writes outside the keys the archive names; problems tells why.
    kRestoreRefused,
    // The archive carries no seal (an earlier version's): nothing was
    // written; unsealedKeys lists what it would write, for the user to agree to.
    kRestoreUnsealed,
};

const wchar_t kRestoreBusyText[] = L"Another repair or restore is running. Nothing was restored.";

// Members larger than this are refused before anything is written. A backup's
// export holds only the keys of one repair (about 1.2 MB for 3,000 keys): the
// limit leaves a wide margin and stops a small archive unpacking gigabytes.
const unsigned long long kLargestExportMember = 512ull << 20;
// Shortcut files and the shortcut list are a few kilobytes.
const unsigned long long kLargestShortcutMember = 4ull << 20;

struct RestoreReport {
    RestoreOutcome outcome = kRestoreDone;
    std::vector<std::wstring> problems;  // one sentence each, in the order met
    // What was not put back because the registry no longer holds its place by
    // design (keys below a volatile key); it does not make the restore fail.
    std::vector<std::wstring> notes;
    unsigned long keysWritten = 0, valuesWritten = 0;
    unsigned long shortcutsRestored = 0;
    // An archive without seal: the keys it writes (each with all below it),
    // and its shortcut files.
    std::vector<std::wstring> unsealedKeys;
    unsigned long unsealedShortcuts = 0;
};

// The unsealed archive's question lists at most this many keys.
const size_t kLongestKeyList = 30;

// How far a restore is: keys of the archive's exports put back so far, of
// all of them (counted in the extracted exports). Called on the thread that
// runs the restore: with 0 before the first key, on the way, and after each
// export; done reaches total at the end.
class IRestoreProgress {
public:
    virtual ~IRestoreProgress() {}
    virtual void RestoreProgress(unsigned long done, unsigned long total) = 0;
};

// "<data folder>Backup\<name>\", name made from the archive's file title
// so that it is always one plain folder name strictly inside the Backup
// folder (characters other than letters, digits, '-' and '_' become '_'; a
// device name or an empty title gets another name).
std::wstring RestoreFolderOf(const std::wstring& dataFolder, const std::wstring& archivePath);

// Restores archivePath through a restore folder of dataFolder that exists
// only during the call, holding the data folder's repair lock (RepairLock)
// throughout, so that a restore and a repair never change the registry at
// once. Nothing is deleted or written before the lock is held and the archive
// has been found and read. A sealed archive is restored when its seal
// verifies (see BackupSeal.h); one without seal only with agreedKeys, the
// keys the user agreed to (its unsealedKeys), and only below them.
RestoreOutcome RestoreArchive(const std::wstring& dataFolder, const std::wstring& archivePath, RestoreReport& report,
                              IRestoreProgress* progress = nullptr,
                              const std::vector<std::wstring>* agreedKeys = nullptr);
RestoreOutcome RestoreArchive(const std::wstring& dataFolder, const std::wstring& archivePath);

// The text that tells the user the outcome (message box and console alike).
std::wstring RestoreMessage(const std::wstring& archivePath, const RestoreReport& report);
// What an archive without seal would write (its keys, its shortcut files).
std::wstring UnsealedArchiveText(const std::wstring& archivePath, const RestoreReport& report);

// Deletes every file in the folder, every folder below it, then the folder;
// true when the folder itself was removed. A link (junction or symbolic link)
// is removed itself, never followed.
bool DeleteFolderTree(const std::wstring& folder);
