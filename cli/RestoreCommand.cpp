// veltrane-cli restore ARCHIVE: puts a backup back as the rescue page's
// Restore does, without asking. ARCHIVE is a path, or a name in the Backup
// folder (".zip" may be left off).
#include <windows.h>

#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "repair/BackupFolder.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

namespace {

std::wstring ArchivePathOf(const std::wstring& folder, const std::wstring& argument) {
    if (argument.find_first_of(L"\\/:") != std::wstring::npos) {
        wchar_t full[MAX_PATH * 4];
        DWORD n = GetFullPathNameW(argument.c_str(), MAX_PATH * 4, full, nullptr);
        return n && n < MAX_PATH * 4 ? std::wstring(full) : argument;
    }
    return BackupFolderOf(folder) + AddDefaultExtension(argument, L"zip");
}

int RunRestore(const CliArgs& args) {
    if (args.size() != 1) return -1;
    std::wstring folder = CliProgramFolder();
    std::wstring archive = ArchivePathOf(folder, args[0]);
    CreateDirectoryW(BackupFolderOf(folder).c_str(), nullptr);
    switch (RestoreArchive(folder, archive)) {
        case kRestoreArchiveMissing:
            ErrLine(archive + L" not Found.");
            return 1;
        case kRestoreArchiveUnreadable:
            ErrLine(archive + L" is not a readable backup archive.");
            return 1;
        default:
            OutLine(L"Restore OK!");
            return 0;
    }
}

CliCommandRegistrar registrar({L"restore", L"restore ARCHIVE", RunRestore});

}  // namespace
