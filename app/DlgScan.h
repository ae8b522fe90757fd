// Page 1, the scan page: the total, the current item and one line per group
// with its indicator. It runs the scan thread and is the scan engine's view:
// the thread's label writes, indicator and page switches and its message box
// reach the window thread as sent messages.
#pragma once

#include "scan/ScanDriver.h"
#include "ui/CustomStatic.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/PictureEx.h"
#include "ui/XButton.h"

class CDEFApp;
class CDEFDlg;

class CDlgScan : public CPage, private IScanView {
public:
    CDlgScan(CDEFApp& app, CDEFDlg& mainWindow);
    ~CDlgScan() override;

    // The page the checks write to (set when the page is initialised).
    static CDlgScan* Current() { return current; }

    // Starts the scan thread when canStart is 1 (never during a repair).
    void StartScan();
    // Asks before stopping the running scan; 1 when the user confirmed.
    int StopScan();

    // The scan state lives in the driver; these are its members.
    volatile int& canStart;
    volatile int& running;
    volatile int& leaving;

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool shown) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    void SetText(ScanPage page, int controlId, const std::wstring& text) override;
    bool StartIndicator(int indicatorId) override;
    void StopIndicator(int indicatorId) override;
    void ShowPage(int pageIndex) override;
    void MarkResultsFirstPaint() override;
    void ShowNoErrorsMessage() override;
    bool ConfirmStop() override;
    CPictureEx* Indicator(int indicatorId);

    static CDlgScan* current;
    CDEFApp& app;
    CDEFDlg& mainWindow;
    ScanDriver driver;
    CFontStatic title, totalCaption, total, groupCaptions[3], groupTexts[3], groupCounts[3];
    CCustomStatic currentItem;
    CPictureEx indicators[3];
    CXButton stopButton;
};
