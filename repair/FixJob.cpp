#include "repair/FixJob.h"

#include <windows.h>

#include "repair/RepairEngine.h"
#include "repair/RepairLock.h"
#include "repair/ScanHistory.h"
#include "scan/ScanResult.h"
#include "scan/ScanView.h"

namespace {

volatile LONG fixRunning = 0;

}  // namespace

bool FixRunning() { return fixRunning != 0; }

void SetFixRunning(bool running) { InterlockedExchange(&fixRunning, running ? 1 : 0); }

std::wstring BackupFailedText(const BackupOutcome& outcome) {
    return outcome.problem.empty() ? kBackupFailedText : outcome.problem + L"\r\n" + kBackupFailedText;
}

namespace {

FixOutcome Refuse(IFixView& view, const std::wstring& text, FixOutcome outcome) {
    view.SetStatus(text);
    view.ShowWarning(text);
    view.ShowPage(kResultsPageIndex);
    view.EndFixingPage();
    return outcome;
}

}  // namespace

FixOutcome RunFixJob(IFixView& view, const std::wstring& iniPath, BackupFunction backup) {
    RepairLock lock(App().programFolder);
    if (!lock.Held()) return Refuse(view, lock.RefusalText(), kFixNotStarted);
    // The backup reports its start and a complete end itself; its failure is told here.
    BackupOutcome outcome = backup(view);
    if (!outcome.complete) return Refuse(view, BackupFailedText(outcome), kFixBackupFailed);
    view.SetStatus(L"Start clear...");
    // fixedCount counts every repair of the run; the page shows this one's.
    int fixedBefore = fixedCount;
    RepairFindings(view);
    view.SetStatus(L"Finished clear.");
    if (!WriteScanHistory(iniPath)) {
        view.SetStatus(SettingsNotSavedText(iniPath));
        view.ShowWarning(SettingsNotSavedText(iniPath));
    }
    wchar_t count[16];
    wsprintfW(count, L"%d", fixedCount - fixedBefore);
    view.SetFixedCount(count);
    view.ShowPage(kFixDonePage);
    view.EndFixingPage();
    return kFixDone;
}
