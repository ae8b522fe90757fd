// veltrane-cli backups: the archives of the Backup folder as the rescue page
// lists them, newest row first: name, date and time, full path, and what
// the archive holds (the rescue page's details line).
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "repair/BackupFolder.h"
#include "repair/BackupSummary.h"
#include "repair/DataFolders.h"
#include "repair/MachinePart.h"

namespace {

void PrintRows(const std::vector<std::wstring>& archives) {
    for (size_t row = 0; row < archives.size(); ++row) {
        // The vector keeps the order it was filled in; ArchiveIndexOfRow alone decides which
        // archive a row shows.
        const std::wstring& path = archives[ArchiveIndexOfRow(archives.size(), row)];
        BackupSummary summary;
        ReadBackupSummary(path, summary);
        OutLine(BackupRowName(path) + L"\t" + BackupRowDate(path) + L"\t" + path + L"\t" +
                BackupDetailsText(path, summary));
    }
}

// The machine's archives: read here with administrator rights, named by the
// helper with --elevate (their contents stay with the administrators).
void PrintMachineRows(bool elevate) {
    const std::wstring folder = BackupFolderOf(MachineDataFolder());
    std::vector<std::wstring> archives;
    if (RunningElevated()) {
        // Done before the folder is searched, so that what an interrupted backup left is cleared
        // away before the rows are made.
        RemoveLeftoversOf(MachineDataFolder());
        FindBackupArchives(folder, archives);
        PrintRows(archives);
        return;
    }
    if (!elevate) {
        // Only a hint: RunBackups still returns 0, since the user's own archives were listed.
        ErrLine(L"The machine's backups (" + folder +
                L") are listed with administrator rights: veltrane-cli backups --elevate");
        return;
    }
    std::vector<std::wstring> names;
    std::wstring problem;
    DWORD launch = ListMachineBackupsThroughHelper(names, problem);
    if (launch != ERROR_SUCCESS) ErrLine(L"The machine's backups were not listed: " + HelperLaunchText(launch) + L".");
    // Neither message ends the function: any names that did come back are still printed below.
    if (!problem.empty()) ErrLine(problem);
    for (size_t row = 0; row < names.size(); ++row) {
        // Joined without a separator, so folder has to end in a backslash. The archive is not
        // opened here; a fixed text fills the fourth column, which keeps the rows in the same
        // tab-separated form as PrintRows.
        const std::wstring path = folder + names[ArchiveIndexOfRow(names.size(), row)];
        OutLine(BackupRowName(path) + L"\t" + BackupRowDate(path) + L"\t" + path +
                L"\tthe machine's (restore --machine)");
    }
}

int RunBackups(const CliArgs& args) {
    const bool elevate = args.size() == 1 && args[0] == L"--elevate";
    // A negative result makes RunCli print the command's misuse text and return 2.
    if (!args.empty() && !elevate) return -1;
    const std::wstring folder = CliDataFolder();
    // CliDataFolder has already said why on its first failure, so nothing is added here.
    if (folder.empty()) return 1;
    RemoveLeftoversOf(folder);
    std::vector<std::wstring> archives;
    FindBackupArchives(BackupFolderOf(folder), archives);
    // The user's archives are printed as a block of their own and the machine's after them; the
    // two are not merged by date.
    PrintRows(archives);
    PrintMachineRows(elevate);
    return 0;
}

// Its constructor adds the command to the table at start-up, before RunCli searches it; no other
// list has to name RunBackups for it to be found.
CliCommandRegistrar registrar({L"backups", L"backups [--elevate]", L"List the backup archives, newest first",
                               L"Lists the archives of your Backup folder (%LOCALAPPDATA%\\Veltrane\\Backup)\n"
                               L"as the rescue page lists them, newest first: name, date and time, full path, and\n"
                               L"what the archive holds, separated by tabs; then the machine's archives\n"
                               L"(%ProgramData%\\Veltrane\\Backup), which only administrators may read:\n"
                               L"without the rights, --elevate asks for them (one prompt) to name them.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli backups",
                               RunBackups});

}  // namespace
