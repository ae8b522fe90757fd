// veltrane-cli backup FOLDER KEY...: the repair's backup of the given keys,
// as if each were a key finding, into FOLDER\Backup\Backup<stamp>.zip (or
// Backup<stamp>_2.zip and so on). Prints the archive's path; a backup that
// fails leaves no file and says only that, and why.
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "repair/Backup.h"
#include "repair/RepairLock.h"
#include "scan/ScanResult.h"

namespace {

class ConsoleBackupView : public IBackupView {
public:
    void SetStatus(const std::wstring& text) override { ErrLine(text); }
};

int RunBackupCommand(const CliArgs& args) {
    if (args.size() < 2) return -1;
    ScanModel& model = App();
    model.ResetForScan();
    model.dataFolder = args[0];
    if (model.dataFolder.back() != L'\\') model.dataFolder += L'\\';
    for (size_t i = 1; i < args.size(); ++i) {
        ScanResult finding;
        finding.keyPath = args[i];
        size_t separator = args[i].find(L'\\');
        finding.subKey = separator == std::wstring::npos ? L"" : args[i].substr(separator + 1);
        finding.checked = 1;
        model.comResults.push_back(finding);
    }
    // Held, so that the cleanup of interrupted backups at another start never
    // takes this backup's files for leftovers.
    RepairLock lock(model.dataFolder);
    if (lock.GetState() == RepairLock::kBusy) {
        ErrLine(lock.RefusalText());
        return 1;
    }
    ConsoleBackupView view;
    BackupOutcome outcome = RunBackup(App(), view);
    if (!outcome.archivePath.empty()) OutLine(outcome.archivePath);
    if (!outcome.complete) {
        ErrLine(L"Backup failed: " + outcome.problem + L" No archive was kept.");
        return 1;
    }
    return 0;
}

CliCommandRegistrar registrar({L"backup", L"backup FOLDER KEY...",
                               L"Back up keys as a repair does, into FOLDER\\Backup",
                               L"Backs up each KEY (a full key path) as a repair backs up its findings,\n"
                               L"into FOLDER\\Backup\\Backup<date and time>.zip, and prints the archive's\n"
                               L"path. Changes nothing in the registry. A backup that cannot be completed\n"
                               L"leaves no file and says why (exit 1).\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli backup C:\\Saves \"HKEY_CURRENT_USER\\Software\\Old Program\"",
                               RunBackupCommand});

}  // namespace
