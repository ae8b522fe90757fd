// A scan view that does what the scan page does with the engine's label
// writes: a real window with static controls of the page's ids, owned by the
// thread that creates the view, written with SendMessage from the scan thread.
#pragma once

#include <windows.h>

#include "scan/ScanView.h"

class LabelWindowView : public NullScanView {
public:
    LabelWindowView();
    ~LabelWindowView() override;
    void SetText(ScanPage page, int controlId, const std::wstring& text) override;

    long labelWrites = 0;
    double labelSeconds = 0;  // spent inside SendMessage, on the scan thread

private:
    HWND window = nullptr;
    LARGE_INTEGER frequency;
};
