// veltrane-cli restore [--unsealed] ARCHIVE: puts a backup back as the rescue
// page's Restore does. ARCHIVE is a path, or a name in the Backup folder
// (".zip" may be left off). An archive without seal is only listed unless
// --unsealed says the user agrees to what it holds.
#include <windows.h>

#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "repair/BackupFolder.h"
#include "repair/DataFolders.h"
#include "repair/MachinePart.h"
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

// A machine's archive without administrator rights: through the helper
// with --elevate, else the command that restores it.
int RestoreMachineArchive(const std::wstring& name, bool elevate) {
    if (!elevate) {
        ErrLine(
            L"The machine's backups are restored with administrator rights. Run in a console opened as "
            L"administrator:\n  veltrane-cli restore --machine " +
            name + L"\nor let this console ask for the rights:\n  veltrane-cli restore --machine --elevate " + name);
        return 1;
    }
    std::wstring message;
    DWORD launch = ERROR_SUCCESS;
    RestoreOutcome outcome = RestoreMachineBackupThroughHelper(name, message, launch);
    if (outcome == kRestoreDone) {
        OutLine(message);
        return 0;
    }
    ErrLine(message);
    return outcome == kRestoreIncomplete ? 3 : 1;
}

int RunRestore(const CliArgs& args) {
    bool unsealed = false, machine = false, elevate = false;
    size_t at = 0;
    for (; at + 1 < args.size(); ++at) {
        if (args[at] == L"--unsealed")
            unsealed = true;
        else if (args[at] == L"--machine")
            machine = true;
        else if (args[at] == L"--elevate")
            elevate = true;
        else
            return -1;
    }
    if (at + 1 != args.size() || (elevate && !machine)) return -1;
    if (machine && args.back().find_first_of(L"\\/:") != std::wstring::npos) return -1;
    if (machine && !RunningElevated()) return RestoreMachineArchive(args.back(), elevate);
    std::wstring folder = machine ? MachineDataFolder() : CliDataFolder();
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

CliCommandRegistrar registrar({L"restore", L"restore [--unsealed] [--machine [--elevate]] ARCHIVE",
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
                               L"--machine names an archive of the machine's backups\n"
                               L"(%ProgramData%\\Veltrane\\Backup), which administrators alone may read\n"
                               L"and restore: without the rights, --elevate asks for them (one prompt) and\n"
                               L"a helper checks the seal and restores it; otherwise the command to run\n"
                               L"as administrator is shown.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli restore Backup20261215093000",
                               RunRestore});

}  // namespace
