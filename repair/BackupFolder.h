// The backup archives of the Backup folder as the rescue page lists them.
#pragma once

#include <string>
#include <vector>

// "<data folder>Backup\"
std::wstring BackupFolderOf(const std::wstring& dataFolder);

// Full paths of the readable ZIP archives with the extension ".zip" (any
// case), oldest first (SortBackupArchives); an empty or damaged file is left
// out. False, with archives untouched, when the folder does not exist.
bool FindBackupArchives(const std::wstring& backupFolder, std::vector<std::wstring>& archives);

// Oldest first: by the name's stamp, then by the number of its "_<number>"
// suffix as a number (no suffix is 1), so that _10 comes after _9.
void SortBackupArchives(std::vector<std::wstring>& archives);

// Row r of the list shows archive count - 1 - r.
inline size_t ArchiveIndexOfRow(size_t archiveCount, size_t row) { return archiveCount - 1 - row; }

// "Backup20100203090507" for ...\Backup20100203090507.zip
std::wstring BackupRowName(const std::wstring& archivePath);
// "February 03, 2010 (09:05:07)" from the last fourteen characters of the name,
// less a suffix "_<number>" (Backup20100203090507_2.zip).
std::wstring BackupRowDate(const std::wstring& archivePath);

// Deletes the archive if it exists; true when it was deleted.
bool RemoveBackupFile(const std::wstring& archivePath);
