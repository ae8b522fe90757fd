#include "repair/RestoreArchive.h"

#include <windows.h>

#include <vector>

#include "minizip/unzip.h"

// Needs the zlib declarations above.
#include "minizip/iowin32.h"
#include "registry/NtRegistry.h"
#include "repair/BackupArchives.h"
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

// Member names are stored as UTF-8 when the archive says so, else in the
// OEM code page, the ZIP format's two encodings.
std::wstring MemberName(const char* name, unsigned long flags) {
    UINT codePage = (flags & 0x800) ? CP_UTF8 : CP_OEMCP;
    int n = MultiByteToWideChar(codePage, 0, name, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, 0, name, -1, &text[0], n);
    text.resize(n - 1);
    return text;
}

// Writes the current member to path; false (and no file left) on any error,
// a failed checksum included.
bool ExtractCurrentMember(unzFile archive, const std::wstring& path) {
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = file != INVALID_HANDLE_VALUE;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        DWORD written = 0;
        ok = n > 0 && WriteFile(file, buffer.data(), n, &written, nullptr) && written == static_cast<DWORD>(n);
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        if (!ok) DeleteFileW(path.c_str());
    }
    return ok;
}

struct ExtractedMembers {
    std::wstring shortcutList;
    std::vector<std::wstring> shortcutFiles;
};

bool ExtractAndImport(const std::wstring& archivePath, const std::wstring& restoreFolder, ExtractedMembers& out) {
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    unzFile archive = unzOpen2_64(archivePath.c_str(), &io);
    if (!archive) return false;
    CNtRegistry registry;
    for (int r = unzGoToFirstFile(archive); r == UNZ_OK; r = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        std::wstring memberName = MemberName(name, info.flag);
        if (!IsSafeMemberName(memberName)) continue;
        std::wstring path = restoreFolder + memberName;
        if (!ExtractCurrentMember(archive, path)) continue;
        if (EndsWithNoCase(path, L"reg")) registry.ImportFile(path);
        if (EndsWithNoCase(path, L"ShortCuts.txt")) out.shortcutList = path;
        if (EndsWithNoCase(path, L"lnk")) out.shortcutFiles.push_back(path);
    }
    unzClose(archive);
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

bool IsSafeMemberName(const std::wstring& name) {
    if (name.empty() || name == L".") return false;
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return false;
    if (name.find(L"..") != std::wstring::npos) return false;
    // Device names open the device wherever the folder is.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : devices)
        if (_wcsicmp(base.c_str(), device) == 0) return false;
    if (base.size() == 4 && (_wcsnicmp(base.c_str(), L"COM", 3) == 0 || _wcsnicmp(base.c_str(), L"LPT", 3) == 0) &&
        base[3] >= L'0' && base[3] <= L'9')
        return false;
    return true;
}

std::wstring RestoreFolderOf(const std::wstring& programFolder, const std::wstring& archivePath) {
    return BackupFolderOf(programFolder) + FileTitlePart(archivePath) + L"\\";
}

RestoreOutcome RestoreArchive(const std::wstring& programFolder, const std::wstring& archivePath) {
    // An empty title would make the Backup folder itself the restore folder.
    if (FileTitlePart(archivePath).empty()) return kRestoreArchiveUnreadable;
    std::wstring restoreFolder = RestoreFolderOf(programFolder, archivePath);
    if (IsFolder(restoreFolder)) DeleteFolderTree(restoreFolder);
    CreateDirectoryW(WithoutTrailingSlash(restoreFolder).c_str(), nullptr);
    if (GetFileAttributesW(archivePath.c_str()) == INVALID_FILE_ATTRIBUTES) return kRestoreArchiveMissing;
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
