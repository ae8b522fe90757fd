/*
 * Runs one repair on a worker thread and shows how far it is. RunFix starts the thread, which
 * reports through the IFixView methods: status and progress are stored for a timer to pick up,
 * while texts for the fix-completed page are posted to the window thread. Finished, posted last,
 * joins the thread and shows what was stored after the last tick. Closing goes through Pause,
 * while the user is asked, and StopAndWait.
 */
#include "app/DlgFix.h"

#include <commctrl.h>

#include "app/DlgFixResult.h"
#include "repair/BackupFolder.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "ui/AccessibleName.h"
#include "ui/PageHost.h"
#include "ui/PageIndex.h"
#include "ui/PageStyle.h"
#include "ui/ProgressStep.h"

namespace {
const UINT_PTR kProgressTimer = 1;
const UINT kProgressIntervalMs = 50;
}  // namespace

CDlgFix::CDlgFix(IPageHost& host) : CPage(IDD_FIX), host(host) {}

CDlgFix::~CDlgFix() {
    // The stop is set before the event, so a thread held in StopRequested wakes to find it set and
    // the join can end.
    stopRequested = true;
    Pause(false);
    worker.Join();
    if (goOn) CloseHandle(goOn);
}

void CDlgFix::Pause(bool pause) {
    paused = pause;
    if (pause)
        ResetEvent(goOn);
    else
        SetEvent(goOn);
}

bool CDlgFix::StopRequested() {
    if (paused) WaitForSingleObject(goOn, INFINITE);
    // Read after the wait, so that an answer given during the pause counts for the deletion about
    // to be made.
    return stopRequested;
}

bool CDlgFix::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    NameControl(Item(IDC_FIX_PROGRESS), L"Repair progress");
    return true;
}

void CDlgFix::RunFix() {
    // The exchange takes the permission and clears it in one step, so a second call finds 0 and
    // starts nothing.
    if (!host.Flags().fixMayStart.exchange(0)) return;
    // The thread of the last repair has posted its end already; a start
    // between the two waits for it.
    worker.Join();
    SetItemText(IDC_STATUS_TEXT, L"");
    SetItemText(IDC_FIX_PROGRESS_TEXT, L"");
    SendMessageW(Item(IDC_FIX_PROGRESS), PBM_SETPOS, 0, 0);
    lastProgress = 0;
    progressDone = 0;
    // A negative total means nothing was reported yet: ShowLatest then leaves the bar and its text
    // alone.
    progressTotal = -1;
    stopRequested = false;
    // Drops label texts the last repair stored but no timer tick showed.
    latestTexts.TakeChanges();
    SetFixRunning(true);
    bool started = worker.Start([this] {
        RunFixJob(host.Model(), *this, host.IniPath());
        host.Post([this] { Finished(); });
    });
    if (!started) {
        SetFixRunning(false);
        return;
    }
    if (hwnd) SetTimer(hwnd, kProgressTimer, kProgressIntervalMs, nullptr);
}

void CDlgFix::StopAndWait() {
    stopRequested = true;
    Pause(false);
    // The fix thread never waits for the window: a plain join ends.
    worker.Join();
    if (hwnd) KillTimer(hwnd, kProgressTimer);
    SetFixRunning(false);
}

void CDlgFix::Finished() {
    worker.Join();
    if (hwnd) KillTimer(hwnd, kProgressTimer);
    ShowLatest();
    SetFixRunning(false);
}

void CDlgFix::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) ShowLatest();
}

void CDlgFix::ShowLatest() {
    for (const LabelText& change : latestTexts.TakeChanges()) SetDlgItemTextW(hwnd, change.id, change.text.c_str());
    const int total = progressTotal, done = progressDone;
    if (total < 0) return;
    if (!ShowProgressStep(GetDlgItem(hwnd, IDC_FIX_PROGRESS), done, total, lastProgress)) return;
    // With done 3 and total 12 this reads "3 of 12 entries"; a total of 1 gives "1 of 1 entry".
    std::wstring text =
        std::to_wstring(done) + L" of " + std::to_wstring(total) + (total == 1 ? L" entry" : L" entries");
    SetDlgItemTextW(hwnd, IDC_FIX_PROGRESS_TEXT, text.c_str());
}

// On the fix thread from here on: stored, or posted in order.
void CDlgFix::SetStatus(const std::wstring& text) { latestTexts.Set(IDC_STATUS_TEXT, text); }

void CDlgFix::SetProgress(int done, int total) {
    progressDone = done;
    progressTotal = total;
}

void CDlgFix::SetFixedCount(const std::wstring& text) {
    host.Post([this, text] { SetDlgItemTextW(host.FixResultPage().Handle(), IDC_TOTAL_COUNT, text.c_str()); });
}

void CDlgFix::SetFixSummary(const RepairCounts& counts, const std::wstring& archivePath) {
    // Kept for SetRepairNote, which puts it first, so the summary has to be set before the note.
    completedText = FixCompletedText(counts, archivePath.empty() ? L"" : BackupRowName(archivePath));
    host.Post([this, archivePath] { host.FixResultPage().SetUndoArchive(archivePath); });
}

void CDlgFix::SetRepairNote(const std::wstring& text) {
    // Up to three paragraphs with blank lines between: the summary, the note and the advice. With
    // the first two empty the advice stands alone.
    std::wstring shown = completedText.empty() ? std::wstring() : completedText + L"\r\n\r\n";
    if (!text.empty()) shown += text + L"\r\n\r\n";
    shown += kScanAgainAdvice;
    host.Post([this, shown] { SetDlgItemTextW(host.FixResultPage().Handle(), IDC_STATUS_TEXT, shown.c_str()); });
}

void CDlgFix::ShowPage(FixEndPage page) {
    // A repair the closing window stopped shows nothing more.
    if (stopRequested) return;
    host.ShowPage(page == kFixCompleted ? kFixDonePage : kResultsPageIndex);
}

void CDlgFix::ShowWarning(const std::wstring& text) {
    if (stopRequested) return;
    host.Post([this, text] { host.ShowMessage(host.HostWindow(), text, MB_OK | MB_ICONWARNING); });
}

void CDlgFix::EndFixingPage() {
    host.Post([this] { End(IDOK); });
}
