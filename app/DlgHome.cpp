#include "app/DlgHome.h"

#include "res/resource.h"

CDlgHome::CDlgHome(CDEFApp& app, CDEFDlg& mainWindow) : CPage(IDD_HOME), app(app), mainWindow(mainWindow) {}

bool CDlgHome::OnInit() {
    scanButton.Attach(hwnd, IDC_PAGE_BUTTON);
    scanButton.SetStyle(kButtonStyleBitmapIcon);
    scanButton.SetBitmaps(IDB_HOME_SCAN, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER);
    scanButton.SetTooltip(L"Start Scan Error Code Errors Now!");
    return true;
}
