// Page 5, the rescue center: the backup archives, restored or removed.
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;

class CDlgRescue : public CPage {
public:
    explicit CDlgRescue(CDEFApp& app);

private:
    bool OnInit() override;

    CDEFApp& app;
    CFontStatic title;
    CXButton restoreButton, removeButton;
};
