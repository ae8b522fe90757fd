#include "app/DlgScanResult.h"

#include "app/DEFApp.h"
#include "app/DlgFix.h"
#include "app/DlgScan.h"
#include "app/ScanGroupStyle.h"
#include "repair/FixJob.h"
#include "repair/MachinePart.h"
#include "repair/ProcessElevation.h"
#include "repair/ScanHistory.h"
#include "res/resource.h"
#include "scan/FindingSelection.h"
#include "scan/ScanDriver.h"
#include "ui/PageHost.h"
#include "ui/PageIndex.h"
#include "ui/PageStyle.h"

namespace {
// Posted by the first paint after a scan, so the notice comes after the paint.
const UINT WM_APP_FIRST_PAINT = WM_APP + 3;
}  // namespace

std::wstring GroupFigureText(int findings, GroupCoverage coverage) {
    if (coverage == kGroupNotScanned) return kNotScannedText;
    return std::to_wstring(findings) + (coverage == kGroupPartial ? kPartialMark : L"");
}

CDlgScanResult::CDlgScanResult(CDEFApp& app, IPageHost& host) : CPage(IDD_SCAN_RESULT), app(app), host(host) {
    // Enter looks before it repairs.
    defaultButton = IDC_REVIEW_BUTTON;
}

bool CDlgScanResult::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    StyleTotal(totalCaption, total, hwnd, IDC_TOTAL_CAPTION, IDC_TOTAL_COUNT);
    StyleGroups(groupCaptions, groupTexts, groupCounts, hwnd);
    fixButton.Attach(hwnd, IDC_PAGE_BUTTON);
    fixButton.SetStyle(kButtonStyleBitmapIcon);
    fixButton.SetBitmaps(IDB_FIX_NOW, IDB_FIX_NOW_HOVER, IDB_FIX_NOW_HOVER, IDB_FIX_NOW_HOVER);
    fixButton.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    fixButton.SetFont(-13, L"Verdana", FW_BOLD);
    fixButton.SetCaption(L"Fix Errors Now");
    fixButton.SetTooltip(L"Fix Errors Now");
    StyleSmallButton(reviewButton, hwnd, IDC_REVIEW_BUTTON, L"Review Errors", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    return true;
}

bool CDlgScanResult::OnCommand(int id, int code, HWND control) {
    if (id == IDC_PAGE_BUTTON && code == BN_CLICKED) {
        FixErrorsNow();
        return true;
    }
    if (id == IDC_REVIEW_BUTTON && code == BN_CLICKED) {
        host.ShowPage(kReviewPage);
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgScanResult::OnShow(bool show) {
    host.Flags().resultsShown = show ? 1 : 0;
    if (!show) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    wchar_t text[16];
    wsprintfW(text, L"%d", app.model.totalCount - 1);
    SetItemText(IDC_TOTAL_COUNT, text);
    // Machine-wide findings in the selection are repaired with administrator rights.
    fixButton.SetElevationRequired(!ProcessIsElevated() && CountMachineWideTicked(app.model) > 0);
    // A stopped scan says so; the groups it never reached read "Not scanned",
    // in a smaller type than a count so that the words fit.
    SetItemText(IDC_PAGE_TITLE, app.model.scanStopped ? L"Scan Stopped" : L"Scan Results");
    for (CFontStatic& count : groupCounts) {
        const std::wstring text = count.Text();
        bool notScanned = text == kNotScannedText;
        bool partial = text.size() > wcslen(kPartialMark) &&
                       text.compare(text.size() - wcslen(kPartialMark), std::wstring::npos, kPartialMark) == 0;
        count.SetFont(L"Verdana", notScanned || partial ? 13 : 18, notScanned ? kNotScannedColor : kCountColor,
                      CFontStatic::kBold | CFontStatic::kCentred);
    }
    // A scan that ends with nothing found switches on to the home page at
    // once, often before this page was ever painted; the notice must not
    // depend on that race.
    if (host.Flags().resultsFirstPaint) PostMessageW(hwnd, WM_APP_FIRST_PAINT, 0, 0);
}

INT_PTR CDlgScanResult::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == WM_PAINT && host.Flags().resultsFirstPaint) PostMessageW(hwnd, WM_APP_FIRST_PAINT, 0, 0);
    if (message == WM_APP_FIRST_PAINT) {
        AfterFirstPaint();
        handled = true;
        return 0;
    }
    return CPage::OnMessage(message, wParam, lParam, handled);
}

void CDlgScanResult::AfterFirstPaint() {
    if (!host.Flags().resultsFirstPaint) return;
    host.Flags().resultsFirstPaint = 0;
    if (!app.model.autoRepair) return;
    if (app.model.totalCount <= 1) {
        app.ShowMessage(host.HostWindow(), L"We found no registry errors on your computer.",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Only a scan that ran to its end repairs by itself: a stopped one may
    // still be writing the lists, and the user chose to look first.
    // The user chose AutoRepair to repair without being asked.
    if (!ScanStopRequested() && !host.ScanPage().running && host.Flags().resultsShown) FixErrorsNow(false);
}

bool CDlgScanResult::ConfirmLeave(bool closing) {
    // Leaving is the risky answer: No is the default.
    return app.ShowMessage(hwnd, closing ? kCloseQuestion : kLeaveQuestion,
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CDlgScanResult::ShowCounts() {
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    wchar_t text[16];
    for (int g = 0; g < 3; ++g) {
        wsprintfW(text, L"%d", app.model.groupCounts[g] - 1);
        SetItemText(countIds[g], text);
    }
    wsprintfW(text, L"%d", app.model.totalCount - 1);
    SetItemText(IDC_TOTAL_COUNT, text);
}

void CDlgScanResult::FixErrorsNow(bool ask) {
    if (FixRunning()) return;
    if (ask && app.ShowMessage(host.HostWindow(), RepairQuestion(CountTicked()),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (FixRunning()) return;
    // The history keeps the group counters it holds; the repair writes them
    // back with the new time.
    for (int& count : app.model.groupCounts) count = 0;
    LoadScanHistory(app.iniPath);
    host.Flags().fixMayStart = 1;
    // The fixing page stays up until the fix thread switches to the
    // fix-completed page with this repair's figures.
    host.ShowPage(kFixingPage);
    host.FixPage().RunFix();
}
