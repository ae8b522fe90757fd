// veltrane-cli fix: a whole scan, then the backup and the repair exactly as
// the fixing page runs them, printing each status text. The data folder's
// repair lock is held from before the scan, so that no other repair changes
// the registry between the scan and the repair of its findings.
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "registry/NtRegistry.h"
#include "repair/DeploymentSettings.h"
#include "repair/FixJob.h"
#include "repair/MachinePart.h"
#include "repair/RepairGuard.h"
#include "repair/RepairLock.h"
#include "repair/ScanHistory.h"
#include "scan/FindingSelection.h"
#include "scan/ScanResult.h"

namespace {

class ConsoleFixView : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { OutLine(text); }
    void SetFixedCount(const std::wstring& text) override { OutLine(L"Total Errors Fixed: " + text); }
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}
    void SetRepairNote(const std::wstring& text) override {
        if (!text.empty()) OutLine(text);
    }
};

#ifdef VELTRANE_TEST_HOOKS
// Another program's write at a chosen moment: the .reg file named by the
// variable is imported once, there.
void ImportFromVariable(const wchar_t* variable) {
    wchar_t path[1024];
    DWORD n = GetEnvironmentVariableW(variable, path, 1024);
    if (n == 0 || n >= 1024) return;
    CNtRegistry registry;
    registry.ImportFile(path);
    SetEnvironmentVariableW(variable, nullptr);
}

void ImportBetweenExportAndDeletion(const ScanResult&) { ImportFromVariable(L"VELTRANE_TEST_IMPORT_BEFORE_DELETE"); }
#endif

int RunFix(const CliArgs& args) {
    bool quiet = false, elevate = false;
    std::vector<std::wstring> onlyLists;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--quiet")
            quiet = true;
        else if (args[i] == L"--elevate")
            elevate = true;
        else if (args[i] == L"--only" && i + 1 < args.size())
            onlyLists = SplitListNames(args[++i]);
        else
            return -1;
    }
    if (!onlyLists.empty() && !CheckListNames(onlyLists)) return 2;
    // A policy can keep the repair for administrators: without rights it
    // would repair the user's own keys and leave the machine's.
    if (DeploymentSettings::Read().repairNeedsAdministrator && !RunningElevated()) {
        ErrLine(
            L"Your administrator allows the repair only with administrator rights (Group Policy): "
            L"run veltrane-cli as administrator.");
        return 1;
    }
    const std::wstring folder = CliDataFolder();
    if (folder.empty()) return 1;
    RepairLock lock(folder);
    if (!lock.Held()) {
        OutLine(lock.RefusalText());
        return 1;
    }
    RemoveLeftoversOf(folder);
    WarnUnlessElevated();
    ConsoleScanView scanView(quiet);
    RunWholeScan(scanView);
    PrintSkippedCount();
    wchar_t found[64];
    wsprintfW(found, L"Total Errors Found: %d", App().totalCount - 1);
    OutLine(found);
    std::wstring unknown;
    if (!onlyLists.empty()) {
        TickOnlyLists(onlyLists, unknown);
        OutLine(L"Selected for repair: " + std::to_wstring(CountTicked()) + L" of " + std::to_wstring(CountFindings()));
    }
#ifdef VELTRANE_TEST_HOOKS
    ImportFromVariable(L"VELTRANE_TEST_IMPORT_AFTER_SCAN");
    RepairGuard::beforeCompare = ImportBetweenExportAndDeletion;
#endif
    // As "Fix Errors Now" and the fix-completed page do before the repair.
    std::wstring iniPath = App().dataFolder + L"Veltrane.ini";
    for (int& count : App().groupCounts) count = 0;
    LoadScanHistory(iniPath);
    ConsoleFixView view;
    const bool machineLeft = !elevate && !RunningElevated() && CountMachineWideTicked(App()) > 0;
    FixOutcome outcome = RunFixJob(App(), view, iniPath, RunBackup, StandardCheckGroups(),
                                   elevate ? kMachinePartByHelper : kMachinePartLeft);
    if (machineLeft) {
        std::wstring only;
        for (const std::wstring& list : onlyLists) only += (only.empty() ? L" --only " : L",") + list;
        OutLine(L"To repair the machine-wide entries, run in a console opened as administrator:\n  veltrane-cli fix" +
                only + L"\nor let this console ask for the rights:\n  veltrane-cli fix --elevate" + only);
    }
    // 0 also when some findings were already gone; 3: the repair ran but left
    // findings as they were (skipped or failed).
    return outcome == kFixDone ? 0 : outcome == kFixPartly ? 3 : 1;
}

CliCommandRegistrar registrar({L"fix", L"fix [--quiet] [--elevate] [--only LIST[,LIST]]",
                               L"Scan, back up what was found, then repair it",
                               L"Scans, backs up every finding into your Backup folder\n"
                               L"(%LOCALAPPDATA%\\Veltrane\\Backup), then deletes the findings, as \"Fix\n"
                               L"Errors Now\" does. When the backup is not complete, nothing is deleted\n"
                               L"(exit 1). A key's deletion repairs the findings below it too. Exit 0 when\n"
                               L"every finding was repaired or was already gone, 3 when some were left\n"
                               L"alone (changed since the scan) or could not be repaired. Restore the\n"
                               L"backup with \"veltrane-cli restore\".\n"
                               L"\n"
                               L"Without administrator rights, your own keys are repaired and backed up\n"
                               L"as you; machine-wide entries are left (exit 3) and the command that\n"
                               L"repairs them is shown, unless --elevate asks for the rights: then a\n"
                               L"helper with administrator rights checks them again, backs them up into\n"
                               L"%ProgramData%\\Veltrane\\Backup and repairs them (one prompt).\n"
                               L"\n"
                               L"Options:\n"
                               L"  --quiet             No progress on standard error\n"
                               L"  --elevate           Ask for administrator rights for the machine-wide part\n"
                               L"  --only LIST[,LIST]  Repair only the findings of these result lists; each\n"
                               L"                      finding's list is named by \"scan --json\"\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli fix --only fontResults,helpFileResults",
                               RunFix});

}  // namespace
