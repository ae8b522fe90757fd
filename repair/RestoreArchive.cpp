#include "repair/RestoreArchive.h"

#include <windows.h>

#include <vector>

#include "registry/NtRegistry.h"
#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring WithoutTrailingSlash(const std::wstring& folder) {
    return !folder.empty() && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

struct ExtractedMembers {
    std::wstring shortcutList;
    std::vector<std::wstring> shortcutFiles;
};

// Imports the export members in archive order and sorts out the shortcut
// members. Only members with plain file names are extracted, so nothing is
// written outside the restore folder.
bool ExtractAndImport(const std::wstring& archivePath, const std::wstring& restoreFolder, ExtractedMembers& out) {
    std::vector<ArchiveMember> listed;
    if (!ListArchiveMembers(archivePath, listed) && listed.empty()) return false;
    std::vector<std::wstring> written;
    ExtractArchive(archivePath, restoreFolder, written);
    CNtRegistry registry;
    for (const std::wstring& path : written) {
        if (EndsWithNoCase(path, L"reg")) registry.ImportFile(path);
        if (EndsWithNoCase(path, L"ShortCuts.txt")) out.shortcutList = path;
        if (EndsWithNoCase(path, L"lnk")) out.shortcutFiles.push_back(path);
    }
    return true;
}

void PutShortcutsBack(const ExtractedMembers& members) {
    if (members.shortcutList.empty() || members.shortcutFiles.empty()) return;
    TextFileReader reader;
    if (!reader.Open(members.shortcutList)) return;
    std::wstring line;
    for (size_t n = 0; n < members.shortcutFiles.size() && reader.ReadLine(line); ++n) {
        std::wstring folder = FolderPart(line).str();
        if (!folder.empty() && !IsFolder(folder)) CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW(members.shortcutFiles[n].c_str(), line.c_str(), FALSE);
    }
    reader.Close();
}

}  // namespace

std::wstring RestoreFolderOf(const std::wstring& programFolder, const std::wstring& archivePath) {
    return BackupFolderOf(programFolder) + FileTitlePart(archivePath) + L"\\";
}

RestoreOutcome RestoreArchive(const std::wstring& programFolder, const std::wstring& archivePath) {
    // An empty title would make the Backup folder itself the restore folder.
    if (FileTitlePart(archivePath).empty()) return kRestoreArchiveUnreadable;
    std::wstring restoreFolder = RestoreFolderOf(programFolder, archivePath);
    if (IsFolder(restoreFolder)) DeleteFolderTree(restoreFolder);
    CreateDirectoryW(WithoutTrailingSlash(restoreFolder).c_str(), nullptr);
    if (GetFileAttributesW(archivePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DeleteFolderTree(restoreFolder);
        return kRestoreArchiveMissing;
    }
    ExtractedMembers members;
    bool opened = ExtractAndImport(archivePath, restoreFolder, members);
    PutShortcutsBack(members);
    if (IsFolder(restoreFolder)) DeleteFolderTree(restoreFolder);
    return opened ? kRestoreDone : kRestoreArchiveUnreadable;
}

bool DeleteFolderTree(const std::wstring& folder) {
    std::wstring base = folder;
    if (base.empty() || base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((base + L"*.*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
            std::wstring path = base + entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteFolderTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    return RemoveDirectoryW(WithoutTrailingSlash(base).c_str()) != 0;
}
