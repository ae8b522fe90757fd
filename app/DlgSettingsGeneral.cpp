#include "app/DlgSettingsGeneral.h"

#include "Version.h"
#include "app/DEFApp.h"
#include "app/DlgAbout.h"
#include "app/RunAtStartup.h"
#include "res/resource.h"
#include "scan/PathUtil.h"
#include "ui/PageStyle.h"

CDlgSettingsGeneral::CDlgSettingsGeneral(CDEFApp& app) : CPage(IDD_SETTINGS), app(app), ignoredItems(app) {}

bool CDlgSettingsGeneral::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    SetItemText(IDC_RUN_AT_STARTUP, L"Launch Veltrane when you log on (scheduled task)");
    SetItemText(IDC_AUTO_REPAIR, L"Automatically repair errors and problems after scanning");
    CheckDlgButton(hwnd, IDC_AUTO_REPAIR, app.model.autoRepair ? BST_CHECKED : BST_UNCHECKED);
    SetItemText(IDC_WEEKLY_SCAN, L"Scan for errors every week (scheduled task)");
    SetItemText(IDC_SETTINGS_VERSION, L"Version " VELTRANE_VERSION_WSTRING);
    ignoredItems.Attach(hwnd);
    return true;
}

bool CDlgSettingsGeneral::Checked(int id) const { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; }

bool CDlgSettingsGeneral::OnCommand(int id, int code, HWND control) {
    if (code == BN_CLICKED && ignoredItems.OnCommand(id)) return true;
    if (code == BN_CLICKED && id == IDC_SETTINGS_ABOUT) {
        CDlgAbout about;
        about.DoModal(GetAncestor(hwnd, GA_ROOT));
        return true;
    }
    if (code == BN_CLICKED && id == IDC_AUTO_REPAIR) {
        app.model.autoRepair = Checked(IDC_AUTO_REPAIR) ? 1 : 0;
        return true;
    }
    if (code == BN_CLICKED && id == IDC_RUN_AT_STARTUP) {
        bool on = Checked(IDC_RUN_AT_STARTUP);
        if (!SetRunAtStartup(on, NormalizedPath(app.exePath)))
            app.ShowMessage(
                hwnd, on ? L"The start at logon could not be scheduled." : L"The start at logon could not be removed.",
                MB_OK | MB_ICONWARNING);
        ShowStartupTask();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_WEEKLY_SCAN) {
        bool on = Checked(IDC_WEEKLY_SCAN);
        if (!app.SetWeeklyScan(on))
            app.ShowMessage(hwnd,
                            on ? L"The weekly scan could not be scheduled." : L"The weekly scan could not be removed.",
                            MB_OK | MB_ICONWARNING);
        // The box shows the task as it is, whatever the click asked for.
        CheckDlgButton(hwnd, IDC_WEEKLY_SCAN, app.WeeklyScanRegistered() ? BST_CHECKED : BST_UNCHECKED);
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgSettingsGeneral::ShowStartupTask() {
    // The box shows the task as it is, whatever a click asked for.
    bool registered = false;
    if (!ReadRunAtStartup(registered)) return;
    CheckDlgButton(hwnd, IDC_RUN_AT_STARTUP, registered ? BST_CHECKED : BST_UNCHECKED);
    app.startup = registered ? 1 : 0;
}

void CDlgSettingsGeneral::OnShow(bool shown) {
    if (!shown) {
        app.model.autoRepair = Checked(IDC_AUTO_REPAIR) ? 1 : 0;
        return;
    }
    ShowStartupTask();
    CheckDlgButton(hwnd, IDC_AUTO_REPAIR, app.model.autoRepair ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, IDC_WEEKLY_SCAN, app.WeeklyScanRegistered() ? BST_CHECKED : BST_UNCHECKED);
    ignoredItems.Refresh();
    InvalidateRect(hwnd, nullptr, TRUE);
}
