// Puts a backup archive back: its registry exports into the registry and its
// shortcut copies back where they stood. Writes only inside the restore folder
// and to the paths that the archive's shortcut list names.
#pragma once

#include <string>

enum RestoreOutcome { kRestoreDone, kRestoreArchiveMissing, kRestoreArchiveUnreadable };

// "<program folder>Backup\<archive's file title>\"
std::wstring RestoreFolderOf(const std::wstring& programFolder, const std::wstring& archivePath);

// Restores archivePath through a restore folder of programFolder that exists
// only during the call.
RestoreOutcome RestoreArchive(const std::wstring& programFolder, const std::wstring& archivePath);

// Deletes every file in the folder, every folder below it, then the folder;
// true when the folder itself was removed.
bool DeleteFolderTree(const std::wstring& folder);
