// Page 4, shown while a repair runs and when it has ended: errors fixed and,
// loaded from the scan history each time it is shown, the last scan's time.
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"

class CDEFApp;

class CDlgFixResult : public CPage {
public:
    explicit CDlgFixResult(CDEFApp& app);

private:
    bool OnInit() override;
    void OnOK() override { End(IDOK); }
    void OnShow(bool shown) override;

    CDEFApp& app;
    CFontStatic title, totalCaption, total;
};
