#include "repair/FixJob.h"

#include <windows.h>

#include "repair/RepairEngine.h"
#include "repair/ScanHistory.h"
#include "scan/ScanView.h"

namespace {

volatile LONG fixRunning = 0;

}  // namespace

bool FixRunning() { return fixRunning != 0; }

void SetFixRunning(bool running) { InterlockedExchange(&fixRunning, running ? 1 : 0); }

FixOutcome RunFixJob(IFixView& view, const std::wstring& iniPath, BackupFunction backup) {
    view.SetStatus(L"Creating backup...");
    if (!backup()) {
        view.SetStatus(kBackupFailedText);
        view.ShowWarning(kBackupFailedText);
        view.ShowPage(kResultsPageIndex);
        view.EndFixingPage();
        return kFixBackupFailed;
    }
    view.SetStatus(L"Finished backup.");
    view.SetStatus(L"Start clear...");
    RepairFindings(view);
    view.SetStatus(L"Finished clear.");
    WriteScanHistory(iniPath);
    wchar_t count[16];
    wsprintfW(count, L"%d", fixedCount);
    view.SetFixedCount(count);
    view.ShowPage(kFixDonePage);
    view.EndFixingPage();
    return kFixDone;
}
