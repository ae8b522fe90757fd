// Page 0, the start screen: its big button starts a scan.
#pragma once

#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;
class CDEFDlg;

class CDlgHome : public CPage {
public:
    CDlgHome(CDEFApp& app, CDEFDlg& mainWindow);

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

    CDEFApp& app;
    CDEFDlg& mainWindow;
    CXButton scanButton;
};
