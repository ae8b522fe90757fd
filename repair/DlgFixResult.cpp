/*
 * Zeroes the total once when the page is set up, but reloads the last scan's time at each showing,
 * since a repair may have rewritten the history.
 */
#include "repair/DlgFixResult.h"

#include "app/DEFApp.h"
#include "app/PageStyle.h"
#include "repair/ScanHistory.h"
#include "res/resource.h"

CDlgFixResult::CDlgFixResult(CDEFApp& app) : CPage(IDD_FIX_RESULT), app(app) {}

bool CDlgFixResult::OnInit() {
    StyleTitle(title, hwnd);
    StyleTotal(totalCaption, total, hwnd);
    SetItemText(IDC_TOTAL_COUNT, L"0");
    return true;
}

void CDlgFixResult::OnShow(bool shown) {
    if (!shown) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    SetItemText(IDC_LAST_SCAN_TEXT, LoadScanHistory(app.iniPath));
}
