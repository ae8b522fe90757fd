// Page 6: the AutoRepair option, the run-at-start-up registration and the
// weekly scan (the scheduled task, read from the Task Scheduler when shown) and
// the ignored items.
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

    CDEFApp& app;
    CFontStatic title;
    CIgnoredItemsPanel ignoredItems;
};
