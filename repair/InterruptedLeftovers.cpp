#include "repair/InterruptedLeftovers.h"

#include <windows.h>

#include <cwctype>

#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

namespace {

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail, std::wstring& head) {
    size_t n = wcslen(tail);
    if (text.size() < n || _wcsicmp(text.c_str() + text.size() - n, tail) != 0) return false;
    head = text.substr(0, text.size() - n);
    return true;
}

bool AllDigits(const std::wstring& text, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!iswdigit(text[i])) return false;
    return true;
}

// "Backup20100203090507" or "Backup20100203090507_2": a title the backup gives.
bool IsBackupTitle(const std::wstring& title) {
    if (title.size() < 20 || _wcsnicmp(title.c_str(), L"Backup", 6) != 0 || !AllDigits(title, 6, 20)) return false;
    return title.size() == 20 || (title[20] == L'_' && AllDigits(title, 21, title.size()));
}

bool IsReadableArchive(const std::wstring& path) {
    std::vector<ArchiveMember> members;
    return ListArchiveMembers(path, members);
}

// A file a cut-off backup leaves: its export, its shortcut list, or an
// archive whose directory was never written.
bool IsBackupLeftover(const std::wstring& folder, const std::wstring& name) {
    std::wstring title;
    if (EndsWithNoCase(name, L".reg", title) || EndsWithNoCase(name, L".ShortCuts.txt", title))
        return IsBackupTitle(title);
    if (EndsWithNoCase(name, L".zip", title)) return IsBackupTitle(title) && !IsReadableArchive(folder + name);
    return false;
}

// "3.reg", "12.lnk", "list.txt": the names a restore extracts to.
bool IsRestoreMemberName(const std::wstring& name) {
    if (_wcsicmp(name.c_str(), L"list.txt") == 0) return true;
    std::wstring number;
    return (EndsWithNoCase(name, L".reg", number) || EndsWithNoCase(name, L".lnk", number)) &&
           AllDigits(number, 0, number.size());
}

// A plain folder (no link) that holds only a restore's files.
bool IsRestoreLeftover(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    WIN32_FIND_DATAW inside;
    HANDLE find = FindFirstFileW(FileApiPath(folder + entry.cFileName + L"\\*").c_str(), &inside);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool onlyMembers = true;
    do {
        std::wstring name = inside.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((inside.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsRestoreMemberName(name)) onlyMembers = false;
    } while (onlyMembers && FindNextFileW(find, &inside));
    FindClose(find);
    return onlyMembers;
}

}  // namespace

LeftoverCleanup RemoveInterruptedLeftovers(const std::wstring& programFolder) {
    LeftoverCleanup cleanup;
    std::wstring folder = BackupFolderOf(programFolder);
    DWORD attributes = GetFileAttributesW(FileApiPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return cleanup;
    RepairLock lock(programFolder);
    if (!lock.Held()) {
        cleanup.folderBusy = true;
        return cleanup;
    }
    std::vector<std::wstring> files, folders;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(FileApiPath(folder + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return cleanup;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (IsRestoreLeftover(folder, entry)) folders.push_back(folder + name);
        } else if (IsBackupLeftover(folder, name)) {
            files.push_back(folder + name);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    for (const std::wstring& file : files) {
        std::wstring path = FileApiPath(file);
        DWORD fileAttributes = GetFileAttributesW(path.c_str());
        if (fileAttributes != INVALID_FILE_ATTRIBUTES && (fileAttributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(path.c_str(), fileAttributes & ~FILE_ATTRIBUTE_READONLY);
        (DeleteFileW(path.c_str()) ? cleanup.removed : cleanup.kept).push_back(file);
    }
    for (const std::wstring& restoreFolder : folders)
        (DeleteFolderTree(restoreFolder + L"\\") ? cleanup.removed : cleanup.kept).push_back(restoreFolder);
    return cleanup;
}

std::wstring LeftoverCleanupText(const std::wstring& programFolder, const LeftoverCleanup& cleanup) {
    if (cleanup.removed.empty() && cleanup.kept.empty()) return std::wstring();
    std::wstring text;
    if (!cleanup.removed.empty()) {
        size_t n = cleanup.removed.size();
        text = L"A backup or restore that was interrupted had left " + std::to_wstring(n) +
               (n == 1 ? L" unfinished file or folder" : L" unfinished files or folders") + L" in " +
               BackupFolderOf(programFolder) + L"; " + (n == 1 ? L"it was" : L"they were") +
               L" removed. Your backups are not affected.";
    }
    for (const std::wstring& path : cleanup.kept) {
        if (!text.empty()) text += L"\r\n";
        text += L"Could not remove the unfinished " + path + L".";
    }
    return text;
}
