// Page 3, the fixing page: its status label shows what the repair does.
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"

class CDEFApp;

class CDlgFix : public CPage {
public:
    explicit CDlgFix(CDEFApp& app);

private:
    bool OnInit() override;
    void OnCancel() override {}

    CDEFApp& app;
    CFontStatic title;
};
