// veltrane-cli restore [--unsealed] ARCHIVE: puts a backup back as the rescue
// page's Restore does. ARCHIVE is a path, or a name in the Backup folder
// (".zip" may be left off). An archive without seal is only listed unless
// --unsealed says the user agrees to what it holds.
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
    bool unsealed = !args.empty() && args[0] == L"--unsealed";
    if (args.size() != (unsealed ? 2u : 1u)) return -1;
    std::wstring folder = CliDataFolder();
    if (folder.empty()) return 1;
    RemoveLeftoversOf(folder);
    std::wstring archive = ArchivePathOf(folder, args.back());
    RestoreReport report;
    RestoreOutcome outcome = RestoreArchive(folder, archive, report);
    if (outcome == kRestoreUnsealed && unsealed) {
        // Listed first, so that what was agreed to stays on the screen.
        OutLine(UnsealedArchiveText(archive, report));
        std::vector<std::wstring> agreed = report.unsealedKeys;
        outcome = RestoreArchive(folder, archive, report, nullptr, &agreed);
    } else if (outcome == kRestoreUnsealed) {
        ErrLine(RestoreMessage(archive, report) +
                L"\nCheck that these are the keys you want back, then run the command again with --unsealed.");
        return 1;
    }
    std::wstring message = RestoreMessage(archive, report);
    if (outcome == kRestoreDone) {
        OutLine(message);
        return 0;
    }
    ErrLine(message);
    // 1: nothing was restored; 3: the restore ran but did not put everything back.
    return outcome == kRestoreIncomplete ? 3 : 1;
}

CliCommandRegistrar registrar({L"restore", L"restore [--unsealed] ARCHIVE",
                               L"Put a backup archive back into the registry",
                               L"Puts a backup back as the rescue page's Restore does, without asking: it\n"
                               L"only adds keys and values, never deletes. ARCHIVE is a path, or a name in\n"
                               L"your Backup folder, %LOCALAPPDATA%\\Veltrane\\Backup (\".zip\" may be left\n"
                               L"off). Exit 1 when nothing was restored, 3 when not everything was.\n"
                               L"\n"
                               L"An archive whose seal does not verify, or that writes outside the keys it\n"
                               L"names, is refused. One without seal (made by an earlier version) is only\n"
                               L"listed; --unsealed restores it, below the keys listed.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli restore Backup20261215093000",
                               RunRestore});

}  // namespace
