#include "app/DlgScan.h"

#include "app/DEFApp.h"
#include "app/PageStyle.h"
#include "res/resource.h"

CDlgScan::CDlgScan(CDEFApp& app, CDEFDlg& mainWindow) : CPage(IDD_SCAN), app(app), mainWindow(mainWindow) {}

bool CDlgScan::OnInit() {
    StyleTitle(title, hwnd);
    StyleTotal(totalCaption, total, hwnd);
    StyleGroups(groupCaptions, groupTexts, groupCounts, hwnd);
    currentItem.Attach(hwnd, IDC_STATUS_TEXT);
    const int indicatorIds[3] = {IDC_GROUP1_INDICATOR, IDC_GROUP2_INDICATOR, IDC_GROUP3_INDICATOR};
    for (int g = 0; g < 3; ++g) indicators[g].Attach(hwnd, indicatorIds[g]);
    StyleSmallButton(stopButton, hwnd, IDC_PAGE_BUTTON, L"Stop Scan");
    canStart = 1;
    running = leaving = 0;
    return true;
}

void CDlgScan::OnShow(bool shown) {
    SetItemText(IDC_TOTAL_COUNT, L"0");
    if (!shown) return;
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    for (int id : countIds) SetItemText(id, L"");
}

int CDlgScan::StopScan() {
    if (app.ShowMessage(hwnd, L"Are you sure you want to stop the scan?", MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
        return 0;
    }
    for (CPictureEx& indicator : indicators) {
        indicator.Stop();
        indicator.UnLoad();
    }
    return 1;
}
