// veltrane-cli fix: a whole scan, then the backup and the repair exactly as
// the fixing page runs them, printing each status text. The program folder's
// repair lock is held from before the scan, so that no other repair changes
// the registry between the scan and the repair of its findings.
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "repair/FixJob.h"
#include "repair/RepairLock.h"
#include "repair/ScanHistory.h"
#include "scan/ScanResult.h"

namespace {

class ConsoleFixView : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { OutLine(text); }
    void SetFixedCount(const std::wstring& text) override { OutLine(L"Total Errors Fixed: " + text); }
    void ShowPage(int) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}
};

int RunFix(const CliArgs& args) {
    bool quiet = false;
    for (const std::wstring& a : args) {
        if (a == L"--quiet")
            quiet = true;
        else
            return -1;
    }
    RepairLock lock(CliProgramFolder());
    if (!lock.Held()) {
        OutLine(lock.RefusalText());
        return 1;
    }
    WarnUnlessElevated();
    ConsoleScanView scanView(quiet);
    RunWholeScan(scanView);
    PrintSkippedCount();
    wchar_t found[64];
    wsprintfW(found, L"Total Errors Found: %d", App().totalCount - 1);
    OutLine(found);
    // As "Fix Errors Now" and the fix-completed page do before the repair.
    std::wstring iniPath = App().programFolder + L"Veltrane.ini";
    for (int& count : App().groupCounts) count = 0;
    LoadScanHistory(iniPath);
    ConsoleFixView view;
    FixOutcome outcome = RunFixJob(view, iniPath);
    return outcome == kFixDone ? 0 : 1;
}

CliCommandRegistrar registrar({L"fix", L"fix [--quiet]", RunFix});

}  // namespace
