/*
 * Finds the readable ZIP archives in a backup folder, sorts them oldest first, turns an archive's
 * file name into the texts of its list row, and deletes an archive. FindBackupArchives opens each
 * candidate and lists its members before it accepts it, then sorts what is left. Order, row name
 * and date come from the file name alone, so renaming an archive changes its place and its date.
 * Nothing is kept between calls.
 */
#include "repair/BackupFolder.h"

#include <windows.h>

#include <algorithm>

#include "base/OwnedHandle.h"
#include "repair/BackupArchive.h"
#include "repair/ScanHistory.h"
#include "scan/PathUtil.h"

namespace {

// An empty file, a cut-off archive or one whose directory breaks off is no backup.
bool IsReadableArchive(const std::wstring& path) {
    BackupArchiveReader reader;
    std::vector<ArchiveMember> members;
    return reader.Open(path) && reader.List(members);
}

// "Backup20100203090507_14" -> stamp text "Backup20100203090507", number 14;
// a name without a "_<number>" suffix is number 1.
struct ArchiveOrderKey {
    std::wstring stem;
    unsigned long number = 1;
};

// The suffix counts as a number only up to nine digits, which fit an unsigned long. A longer run
// of digits stays in the stem, and the number is then 1.
ArchiveOrderKey OrderKeyOf(const std::wstring& path) {
    ArchiveOrderKey key;
    key.stem = BackupRowName(path);
    size_t bar = key.stem.rfind(L'_');
    if (bar != std::wstring::npos && bar + 1 < key.stem.size() && key.stem.size() - bar - 1 <= 9 &&
        key.stem.find_first_not_of(L"0123456789", bar + 1) == std::wstring::npos) {
        // Read before the erase below, which cuts these digits off the same string.
        key.number = wcstoul(key.stem.c_str() + bar + 1, nullptr, 10);
        key.stem.erase(bar);
    }
    return key;
}

}  // namespace

void SortBackupArchives(std::vector<std::wstring>& archives) {
    // Archives with equal keys, such as X.zip and X_1.zip (both number 1), keep the order they
    // came in.
    std::stable_sort(archives.begin(), archives.end(), [](const std::wstring& a, const std::wstring& b) {
        ArchiveOrderKey x = OrderKeyOf(a), y = OrderKeyOf(b);
        int byStem = _wcsicmp(x.stem.c_str(), y.stem.c_str());
        return byStem != 0 ? byStem < 0 : x.number < y.number;
    });
}

// Adds no separator in front, so dataFolder must already end in a backslash.
std::wstring BackupFolderOf(const std::wstring& dataFolder) { return dataFolder + L"Backup\\"; }

bool FindBackupArchives(const std::wstring& backupFolder, std::vector<std::wstring>& archives) {
    DWORD attributes = GetFileAttributesW(FileApiPath(backupFolder).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it needs its own test.
    // Returning before the clear leaves the caller's list as it was.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    archives.clear();
    std::wstring folder = backupFolder;
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    WIN32_FIND_DATAW entry;
    const OwnedFind find(FindFirstFileW(FileApiPath(folder + L"*.*").c_str(), &entry));
    if (!find) return true;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const wchar_t* dot = wcsrchr(entry.cFileName, L'.');
        // The extension is compared first, so that other files are not opened.
        if (dot && _wcsicmp(dot, L".zip") == 0 && IsReadableArchive(folder + entry.cFileName))
            archives.push_back(folder + entry.cFileName);
    } while (FindNextFileW(find.Get(), &entry));
    SortBackupArchives(archives);
    return true;
}

std::wstring BackupRowName(const std::wstring& archivePath) {
    size_t slash = archivePath.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? archivePath : archivePath.substr(slash + 1);
    // Cuts four characters without looking at them, so the path must end in an extension like
    // ".zip"; a name of four characters or fewer gives an empty text.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::wstring();
}

std::wstring BackupRowDate(const std::wstring& archivePath) {
    std::wstring name = BackupRowName(archivePath);
    // "_2" and so on after the stamp tell apart backups of the same second.
    size_t bar = name.rfind(L'_');
    if (bar != std::wstring::npos && bar + 1 < name.size() &&
        name.find_first_not_of(L"0123456789", bar + 1) == std::wstring::npos)
        name.erase(bar);
    return BackupDateText(name.size() > 14 ? name.substr(name.size() - 14) : name);
}

bool RemoveBackupFile(const std::wstring& archivePath) {
    std::wstring path = FileApiPath(archivePath);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    return DeleteFileW(path.c_str()) != 0;
}
