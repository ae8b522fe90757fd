#include "app/DlgHome.h"

#include "app/DEFDlg.h"
#include "res/resource.h"

CDlgHome::CDlgHome(CDEFApp& app, CDEFDlg& mainWindow) : CPage(IDD_HOME), app(app), mainWindow(mainWindow) {
    defaultButton = IDC_PAGE_BUTTON;
}

bool CDlgHome::OnInit() {
    scanButton.Attach(hwnd, IDC_PAGE_BUTTON);
    scanButton.SetStyle(kButtonStyleBitmapIcon);
    scanButton.SetBitmaps(IDB_HOME_SCAN, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER);
    scanButton.SetName(L"Start Scan");
    scanButton.SetTooltip(L"Scan the registry for errors now");
    return true;
}

bool CDlgHome::OnCommand(int id, int code, HWND control) {
    if (id != IDC_PAGE_BUTTON || code != BN_CLICKED) return CPage::OnCommand(id, code, control);
    mainWindow.StartScan();
    return true;
}
