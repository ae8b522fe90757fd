// What the scan engine may do to the user interface. The pages implement it
// with window messages that return once the window thread has served them
// (the scan page's label texts are only stored, and shown at display rate);
// the console front end and the tests implement it directly.
#pragma once

#include <string>

enum ScanPage { kScanPage, kResultsPage };

// Control ids the engine writes to (the pages' resource ids).
const int kCurrentItemLabel = 1030;
const int kGroupCountLabels[3] = {1062, 1063, 1064};
const int kTotalCountLabel = 1075;
const int kGroupIndicators[3] = {476, 477, 478};

// The results page's figure for a group that a stopped scan never reached.
const wchar_t kNotScannedText[] = L"Not scanned";

typedef void (*CheckFunction)();

// Page indices of the main window.
enum PageIndex {
    kHomePage = 0,
    kScanPageIndex,
    kResultsPageIndex,
    kFixingPage,
    kFixDonePage,
    kRescuePage,
    kSettingsPage,
    kReviewPage
};

class IScanView {
public:
    virtual ~IScanView() {}
    virtual void SetText(ScanPage page, int controlId, const std::wstring& text) = 0;
    // Loads the GIF into the group's indicator and starts it; false when it cannot be loaded.
    virtual bool StartIndicator(int indicatorId) = 0;
    // Stops the indicator and unloads its picture (when it has a window).
    virtual void StopIndicator(int indicatorId) = 0;
    virtual void ShowPage(int pageIndex) = 0;
    // Sets the results page's first-paint flag.
    virtual void MarkResultsFirstPaint() = 0;
    // "We found no registry errors on your computer." (information icon, OK).
    virtual void ShowNoErrorsMessage() = 0;
    // "Are you sure you want to stop the scan?" (warning icon, OK and Cancel); true for OK.
    virtual bool ConfirmStop() = 0;
    // The scan moves on to the next check, or ends: the scan page's texts set
    // so far are shown now, so that its counts are exact at these moments.
    virtual void ShowProgressNow() {}
    // A check of the group (1 to 3) begins.
    virtual void CheckStarted(int /*group*/, CheckFunction /*check*/) {}
    // Every check of the group ran to its end: its indicator shows it done.
    virtual void ShowGroupDone(int /*indicatorId*/) {}
};

// A view that does nothing; a base for views that care about part of it.
class NullScanView : public IScanView {
public:
    void SetText(ScanPage, int, const std::wstring&) override {}
    bool StartIndicator(int) override { return false; }
    void StopIndicator(int) override {}
    void ShowPage(int) override {}
    void MarkResultsFirstPaint() override {}
    void ShowNoErrorsMessage() override {}
    bool ConfirmStop() override { return false; }
};
