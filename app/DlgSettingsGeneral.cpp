#include "app/DlgSettingsGeneral.h"

#include "app/DEFApp.h"
#include "app/PageStyle.h"
#include "res/resource.h"

CDlgSettingsGeneral::CDlgSettingsGeneral(CDEFApp& app) : CPage(IDD_SETTINGS), app(app) {}

bool CDlgSettingsGeneral::OnInit() {
    StyleTitle(title, hwnd);
    SetItemText(IDC_RUN_AT_STARTUP, L"Launch Veltrane when Windows starts");
    SetItemText(IDC_AUTO_REPAIR, L"Automatically repair errors and problems after scanning");
    CheckDlgButton(hwnd, IDC_AUTO_REPAIR, app.autoRepair ? BST_CHECKED : BST_UNCHECKED);
    return true;
}
