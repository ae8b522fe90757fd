#include "app/DlgScanResult.h"

#include "app/DEFApp.h"
#include "app/PageStyle.h"
#include "res/resource.h"

CDlgScanResult::CDlgScanResult(CDEFApp& app) : CPage(IDD_SCAN_RESULT), app(app) {}

bool CDlgScanResult::OnInit() {
    StyleTitle(title, hwnd);
    StyleTotal(totalCaption, total, hwnd);
    StyleGroups(groupCaptions, groupTexts, groupCounts, hwnd);
    fixButton.Attach(hwnd, IDC_PAGE_BUTTON);
    fixButton.SetStyle(kButtonStyleBitmapIcon);
    fixButton.SetBitmaps(IDB_FIX_NOW, IDB_FIX_NOW_HOVER, IDB_FIX_NOW_HOVER, IDB_FIX_NOW_HOVER);
    fixButton.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    fixButton.SetFont(-13, L"Verdana", FW_BOLD);
    fixButton.SetCaption(L"Fix Errors Now");
    fixButton.SetTooltip(L"Fix Errors Now");
    return true;
}

void CDlgScanResult::OnShow(bool show) {
    shown = show ? 1 : 0;
    if (!show) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    wchar_t text[16];
    wsprintfW(text, L"%d", app.totalCount - 1);
    SetItemText(IDC_TOTAL_COUNT, text);
}

bool CDlgScanResult::ConfirmLeave() {
    return app.ShowMessage(hwnd, L"Error Code errors fix not completed! Are you sure to go to the other function?",
                           MB_YESNO) == IDYES;
}
