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
        std::wstring full = FullPathOf(argument);
        return full.empty() ? argument : full;
    }
    return BackupFolderOf(folder) + AddDefaultExtension(argument, L"zip");
}

int RunRestore(const CliArgs& args) {
    if (args.size() != 1) return -1;
    std::wstring folder = CliProgramFolder();
    RemoveLeftoversOf(folder);
    std::wstring archive = ArchivePathOf(folder, args[0]);
    RestoreReport report;
    RestoreOutcome outcome = RestoreArchive(folder, archive, report);
    std::wstring message = RestoreMessage(archive, report);
    if (outcome == kRestoreDone) {
        OutLine(message);
        return 0;
    }
    ErrLine(message);
    // 1: nothing was restored; 3: the restore ran but did not put everything back.
    return outcome == kRestoreIncomplete ? 3 : 1;
}

CliCommandRegistrar registrar({L"restore", L"restore ARCHIVE", L"Put a backup archive back into the registry",
                               L"Puts a backup back as the rescue page's Restore does, without asking: it\n"
                               L"only adds keys and values, never deletes. ARCHIVE is a path, or a name in\n"
                               L"the Backup folder beside the program (\".zip\" may be left off). Exit 1\n"
                               L"when nothing was restored, 3 when not everything was.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli restore Backup20261215093000",
                               RunRestore});

}  // namespace
