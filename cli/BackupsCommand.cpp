// veltrane-cli backups: the archives of the Backup folder as the rescue page
// lists them, newest row first: name, date and time, full path, and what
// the archive holds (the rescue page's details line).
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "repair/BackupFolder.h"
#include "repair/BackupSummary.h"

namespace {

int RunBackups(const CliArgs& args) {
    if (!args.empty()) return -1;
    const std::wstring folder = CliDataFolder();
    if (folder.empty()) return 1;
    RemoveLeftoversOf(folder);
    std::vector<std::wstring> archives;
    FindBackupArchives(BackupFolderOf(folder), archives);
    for (size_t row = 0; row < archives.size(); ++row) {
        const std::wstring& path = archives[ArchiveIndexOfRow(archives.size(), row)];
        BackupSummary summary;
        ReadBackupSummary(path, summary);
        OutLine(BackupRowName(path) + L"\t" + BackupRowDate(path) + L"\t" + path + L"\t" +
                BackupDetailsText(path, summary));
    }
    return 0;
}

CliCommandRegistrar registrar({L"backups", L"backups", L"List the backup archives, newest first",
                               L"Lists the archives of your Backup folder (%LOCALAPPDATA%\\Veltrane\\Backup)\n"
                               L"as the rescue page lists them, newest first: name, date and time, full path, and\n"
                               L"what the archive holds, separated by tabs.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli backups",
                               RunBackups});

}  // namespace
