/*
 * Runs the settings page, where three boxes reflect state held elsewhere: automatic repair lives
 * in the app's model, while the logon launch and the weekly scan are scheduled tasks. Clicking a
 * task box asks the app to change the task, then reads the task again, so the box follows the
 * result and not the click. Showing the page reloads the boxes, the task status line and the
 * ignored items; hiding it writes the automatic repair box back to the model.
 */
#include "app/DlgSettingsGeneral.h"

#include "Version.h"
#include "app/DEFApp.h"
#include "app/DlgAbout.h"
#include "app/RunAtStartup.h"
#include "app/ScheduledTask.h"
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
    // Must follow the caption calls above, which would otherwise overwrite the policy wording.
    ShowDeployment();
    return true;
}

void CDlgSettingsGeneral::ShowDeployment() {
    const struct {
        int id;
        const DeployedOption& option;
        const wchar_t* name;
    } boxes[] = {{IDC_RUN_AT_STARTUP, app.deployment.startAtLogon, L"Launch at logon"},
                 {IDC_AUTO_REPAIR, app.deployment.autoRepair, L"Repair automatically"},
                 {IDC_WEEKLY_SCAN, app.deployment.weeklyScan, L"Scan every week"}};
    for (const auto& box : boxes) {
        // An option that is not enforced keeps its ordinary caption and stays clickable.
        if (!box.option.Enforced()) continue;
        SetItemText(box.id, std::wstring(box.name) + L": " + kSetByPolicyText);
        EnableWindow(GetDlgItem(hwnd, box.id), FALSE);
    }
}

void CDlgSettingsGeneral::ShowTaskProblems() {
    // The last failed call on each task; else a Task Scheduler that cannot
    // be asked, since the boxes then show what was last known.
    std::wstring text = app.startupProblem;
    // The space goes in only between two problems, so a lone weekly problem starts the line
    // without a gap.
    if (!app.weeklyScanProblem.empty()) text += (text.empty() ? L"" : L" ") + app.weeklyScanProblem;
    HRESULT state = CScheduledTask::Exists(app.taskName);
    // A recorded problem takes precedence over the failed query. With neither, the text stays
    // empty and clears what the line showed before.
    if (text.empty() && FAILED(state))
        text = L"The scheduled tasks cannot be read: " + CScheduledTask::FailureReason(state) + L".";
    SetItemText(IDC_SETTINGS_TASK_STATUS, text);
}

bool CDlgSettingsGeneral::Checked(int id) const { return IsDlgButtonChecked(hwnd, id) == BST_CHECKED; }

bool CDlgSettingsGeneral::OnCommand(int id, int code, HWND control) {
    // The ignored items see each click first; an id they handle never reaches the branches below.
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
        if (!app.SetStartupTask(Checked(IDC_RUN_AT_STARTUP)))
            app.ShowMessage(hwnd, app.startupProblem, MB_OK | MB_ICONWARNING);
        ShowStartupTask();
        ShowTaskProblems();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_WEEKLY_SCAN) {
        if (!app.SetWeeklyScan(Checked(IDC_WEEKLY_SCAN)))
            app.ShowMessage(hwnd, app.weeklyScanProblem, MB_OK | MB_ICONWARNING);
        // The box shows the task as it is, whatever the click asked for.
        CheckDlgButton(hwnd, IDC_WEEKLY_SCAN, app.WeeklyScanRegistered() ? BST_CHECKED : BST_UNCHECKED);
        ShowTaskProblems();
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgSettingsGeneral::ShowStartupTask() {
    // The box shows the task as it is, whatever a click asked for.
    HRESULT state = CScheduledTask::Exists(StartupTaskName());
    // A failed query says nothing about the task, so the box and app.startup keep their last
    // values. Any success code other than S_OK counts as no task and clears both.
    if (FAILED(state)) return;
    CheckDlgButton(hwnd, IDC_RUN_AT_STARTUP, state == S_OK ? BST_CHECKED : BST_UNCHECKED);
    app.startup = state == S_OK ? 1 : 0;
}

void CDlgSettingsGeneral::OnShow(bool shown) {
    if (!shown) {
        // A disabled box can still be read, so an enforced option also passes through here.
        app.model.autoRepair = Checked(IDC_AUTO_REPAIR) ? 1 : 0;
        return;
    }
    ShowStartupTask();
    CheckDlgButton(hwnd, IDC_AUTO_REPAIR, app.model.autoRepair ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, IDC_WEEKLY_SCAN, app.WeeklyScanRegistered() ? BST_CHECKED : BST_UNCHECKED);
    ShowTaskProblems();
    ignoredItems.Refresh();
    InvalidateRect(hwnd, nullptr, TRUE);
}
