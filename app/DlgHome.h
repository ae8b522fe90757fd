// Page 0, the start screen: its big button starts a scan; the panel below
// says whether a weekly scan is scheduled.
#pragma once

#include "ui/Page.h"
#include "ui/ShadedLabel.h"
#include "ui/XButton.h"

class CDEFApp;
class IPageHost;

class CDlgHome : public CPage {
public:
    CDlgHome(CDEFApp& app, IPageHost& host);
    ~CDlgHome() override;

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // The weekly scan's line, as the Task Scheduler has it, over the panel's last row.
    void OnShow(bool shown) override;
    // The banner and panel pictures at the page's scale.
    void LoadPictures();

    CDEFApp& app;
    IPageHost& host;
    CXButton scanButton;
    CShadedLabel scheduleLine;
    HBITMAP banner = nullptr, panel = nullptr;
};
