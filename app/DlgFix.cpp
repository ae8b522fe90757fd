#include "app/DlgFix.h"

#include <commctrl.h>
#include <process.h>

#include "repair/BackupFolder.h"
#include "app/DlgFixResult.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "scan/ScanDriver.h"
#include "ui/AccessibleName.h"
#include "ui/PageHost.h"
#include "ui/PageIndex.h"
#include "ui/PageStyle.h"
#include "ui/ProgressStep.h"
#include "ui/WindowThreadCall.h"

CDlgFix::CDlgFix(IPageHost& host) : CPage(IDD_FIX), host(host) {}

bool CDlgFix::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    NameControl(Item(IDC_FIX_PROGRESS), L"Repair progress");
    return true;
}

INT_PTR CDlgFix::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (ServeWindowThreadCall(message, lParam)) {
        handled = true;
        return 1;
    }
    return CPage::OnMessage(message, wParam, lParam, handled);
}

void CDlgFix::RunFix() {
    if (!host.Flags().fixMayStart) return;
    host.Flags().fixMayStart = 0;
    SetItemText(IDC_STATUS_TEXT, L"");
    SetItemText(IDC_FIX_PROGRESS_TEXT, L"");
    SendMessageW(Item(IDC_FIX_PROGRESS), PBM_SETPOS, 0, 0);
    lastProgress = 0;
    SetFixRunning(true);
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDlgFix::FixThread, this, 0, nullptr));
    if (!thread) {
        SetFixRunning(false);
        return;
    }
    WaitServingMessages(thread);
    CloseHandle(thread);
    SetFixRunning(false);
}

unsigned __stdcall CDlgFix::FixThread(void* page) {
    CDlgFix& self = *static_cast<CDlgFix*>(page);
    RunFixJob(self.host.Model(), self, self.host.IniPath());
    return 0;
}

// Window texts set from another thread are sent messages already.
void CDlgFix::SetStatus(const std::wstring& text) { SetDlgItemTextW(hwnd, IDC_STATUS_TEXT, text.c_str()); }

void CDlgFix::SetFixedCount(const std::wstring& text) {
    SetDlgItemTextW(host.FixResultPage().Handle(), IDC_TOTAL_COUNT, text.c_str());
}

void CDlgFix::SetProgress(int done, int total) {
    if (!ShowProgressStep(GetDlgItem(hwnd, IDC_FIX_PROGRESS), done, total, lastProgress)) return;
    std::wstring text =
        std::to_wstring(done) + L" of " + std::to_wstring(total) + (total == 1 ? L" entry" : L" entries");
    SetDlgItemTextW(hwnd, IDC_FIX_PROGRESS_TEXT, text.c_str());
}

void CDlgFix::SetFixSummary(const RepairCounts& counts, const std::wstring& archivePath) {
    completedText = FixCompletedText(counts, archivePath.empty() ? L"" : BackupRowName(archivePath));
    RunOnWindowThread(hwnd, [&] { host.FixResultPage().SetUndoArchive(archivePath); });
}

void CDlgFix::SetRepairNote(const std::wstring& text) {
    std::wstring shown = completedText.empty() ? std::wstring() : completedText + L"\r\n\r\n";
    if (!text.empty()) shown += text + L"\r\n\r\n";
    shown += kScanAgainAdvice;
    SetDlgItemTextW(host.FixResultPage().Handle(), IDC_STATUS_TEXT, shown.c_str());
}

void CDlgFix::ShowPage(FixEndPage page) { host.ShowPage(page == kFixCompleted ? kFixDonePage : kResultsPageIndex); }

void CDlgFix::ShowWarning(const std::wstring& text) {
    RunOnWindowThread(hwnd, [&] { host.ShowMessage(host.HostWindow(), text, MB_OK | MB_ICONWARNING); });
}

void CDlgFix::EndFixingPage() {
    RunOnWindowThread(hwnd, [&] { End(IDOK); });
}
