// Page 1, the scan page: the total, the current item and one line per group
// with its indicator. It runs the scan thread and maps the scan's events to
// its controls and the results page's figures.
// The scan thread never waits for the window: its texts for this page are
// only stored (LatestLabelTexts), which a 30 ms timer shows, and the
// indicators, page switches, the results page's figures and the message
// boxes are posted to the window thread (IPageHost::Post).
#pragma once

#include "scan/LatestLabelTexts.h"
#include "scan/ScanDriver.h"
#include "ui/CustomStatic.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/PictureEx.h"
#include "ui/XButton.h"

class CDEFApp;
class IPageHost;

class CDlgScan : public CPage, private IScanEvents {
public:
    CDlgScan(CDEFApp& app, IPageHost& host);
    ~CDlgScan() override;

    // Starts the scan thread when canStart is 1 (never during a repair).
    void StartScan();
    // Asks before stopping the running scan; 1 when the user confirmed and
    // the scan thread has ended. leavingAfter: nothing is shown after the stop.
    int StopScan(bool leavingAfter = false);

    // The scan state lives in the driver; these are its members.
    std::atomic<int>& canStart;
    std::atomic<int>& running;
    std::atomic<int>& leaving;

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool shown) override;
    void OnTimer(UINT_PTR id) override;

    void Started() override;
    bool GroupStarted(int group) override;
    void ItemExamined(const std::wstring& item) override;
    void CountsChanged(int group, int groupCount, int totalCount) override;
    void CheckEnded() override;
    void GroupEnded(int group) override;
    void GroupFinished(int group) override;
    void GroupFigure(int group, int findings, GroupCoverage coverage) override;
    void Ended(int findings, bool announceNone) override;
    bool ConfirmStop() override;
    void StopConfirmed(int findings) override;
    CPictureEx* Indicator(int group);
    // On the window thread: writes the texts the scan thread set since the last time.
    void ShowLatestTexts();

    CDEFApp& app;
    IPageHost& host;
    LatestLabelTexts latestTexts;
    CFontStatic title, totalCaption, total, groupCaptions[3], groupTexts[3], groupCounts[3];
    CCustomStatic currentItem;
    CPictureEx indicators[3];
    CXButton stopButton;
    // Last: its destructor joins the scan thread before the texts and
    // controls above, which the thread's events use, are destroyed.
    ScanDriver driver;
};
