// Views that do what the scan and fixing pages do with the engines' reports
// when each is written at once: a real window with a static control per
// label, owned by the thread that creates it, written with SendMessage from
// the worker thread.
#pragma once

#include <windows.h>

#include "repair/FixView.h"
#include "scan/ScanEvents.h"

class LabelWindow {
public:
    LabelWindow();
    ~LabelWindow();
    // Sends the text to the child control and counts the time it took.
    void Write(int controlId, const std::wstring& text);

    long writes = 0;
    double seconds = 0;  // spent inside SendMessage

private:
    HWND window = nullptr;
    LARGE_INTEGER frequency;
};

class LabelWindowView : public IScanEvents {
public:
    void Started() override;
    void ItemExamined(const std::wstring& item) override;
    void CountsChanged(int group, int groupCount, int totalCount) override;
    LabelWindow labels;
};

// The fixing page's status label; the page switches and notices are left out.
class FixLabelView : public IFixView {
public:
    explicit FixLabelView(LabelWindow& labels) : labels(labels) {}
    void SetStatus(const std::wstring& text) override;
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}

private:
    LabelWindow& labels;
};
