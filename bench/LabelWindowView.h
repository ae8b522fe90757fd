// Views that do what the scan and fixing pages do with the engines' label
// writes: a real window with static controls of the pages' ids, owned by the
// thread that creates it, written with SendMessage from the worker thread.
#pragma once

#include <windows.h>

#include "repair/FixView.h"
#include "scan/ScanView.h"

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

class LabelWindowView : public NullScanView {
public:
    void SetText(ScanPage page, int controlId, const std::wstring& text) override;
    LabelWindow labels;
};

// The fixing page's status label; the page switches and notices are left out.
class FixLabelView : public IFixView {
public:
    explicit FixLabelView(LabelWindow& labels) : labels(labels) {}
    void SetStatus(const std::wstring& text) override;
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(int) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}

private:
    LabelWindow& labels;
};
