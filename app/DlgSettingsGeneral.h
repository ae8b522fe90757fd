// Page 6: the AutoRepair option, the start at logon and the weekly scan (both
// scheduled tasks, read from the Task Scheduler when shown; an option a policy
// decides is greyed with the reason), the ignored items and the program's version.
#pragma once

#include "app/IgnoredItemsPanel.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"

class CDEFApp;

class CDlgSettingsGeneral : public CPage {
public:
    explicit CDlgSettingsGeneral(CDEFApp& app);

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool shown) override;
    bool Checked(int id) const;
    void ShowStartupTask();
    // The boxes a policy decides are greyed and say so; the tasks' last
    // failure is said below them.
    void ShowDeployment();
    void ShowTaskProblems();

    CDEFApp& app;
    CFontStatic title;
    CIgnoredItemsPanel ignoredItems;
};
