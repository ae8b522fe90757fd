/*
 * Derives the per-user and the machine-wide data folder from the shell's folder list, or from the
 * test overrides when those are set. A path that is not empty ends in a backslash, and an empty
 * one passes a failure on to the caller. The overrides are plain globals without a lock, so set
 * them before other threads ask for a folder.
 */
#include "repair/DataFolders.h"

#include <windows.h>
// After windows.h.
#include <shlobj.h>

namespace {

std::wstring userFolderOverride, machineFolderOverride;

std::wstring WithBackslash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

std::wstring VeltraneFolderIn(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // Made when missing: a new profile may not have its local data folder yet.
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0])
        return std::wstring();
    return WithBackslash(path) + L"Veltrane\\";
}

}  // namespace

std::wstring UserDataFolder() {
    return userFolderOverride.empty() ? VeltraneFolderIn(CSIDL_LOCAL_APPDATA) : WithBackslash(userFolderOverride);
}

std::wstring MadeUserDataFolder() {
    std::wstring folder = UserDataFolder();
    if (folder.empty()) return folder;
    // CreateDirectoryW reports ERROR_ALREADY_EXISTS for a plain file of that name too, hence the
    // attribute check.
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
    }
    return std::wstring();
}

std::wstring MachineDataFolder() {
    return machineFolderOverride.empty() ? VeltraneFolderIn(CSIDL_COMMON_APPDATA)
                                         : WithBackslash(machineFolderOverride);
}

void SetDataFoldersForTesting(const std::wstring& userFolder, const std::wstring& machineFolder) {
    userFolderOverride = userFolder;
    machineFolderOverride = machineFolder;
}
