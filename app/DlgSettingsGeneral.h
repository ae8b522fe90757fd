// Page 6: the AutoRepair option and the run-at-start-up registration.
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"

class CDEFApp;

class CDlgSettingsGeneral : public CPage {
public:
    explicit CDlgSettingsGeneral(CDEFApp& app);

private:
    bool OnInit() override;

    CDEFApp& app;
    CFontStatic title;
};
