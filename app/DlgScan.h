// Page 1, the scan page: the total, the current item and one line per group
// with its indicator. It holds the scan state the main window asks about.
#pragma once

#include "ui/CustomStatic.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/PictureEx.h"
#include "ui/XButton.h"

class CDEFApp;
class CDEFDlg;

class CDlgScan : public CPage {
public:
    CDlgScan(CDEFApp& app, CDEFDlg& mainWindow);

    // Asks before stopping the running scan; 1 when the user confirmed.
    int StopScan();

    volatile int canStart = 1;
    volatile int running = 0;
    volatile int leaving = 0;

private:
    bool OnInit() override;
    void OnShow(bool shown) override;

    CDEFApp& app;
    CDEFDlg& mainWindow;
    CFontStatic title, totalCaption, total, groupCaptions[3], groupTexts[3], groupCounts[3];
    CCustomStatic currentItem;
    CPictureEx indicators[3];
    CXButton stopButton;
};
