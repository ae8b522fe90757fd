// Page 2, the scan's figures per group and in total, with "Fix Errors Now".
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;

class CDlgScanResult : public CPage {
public:
    explicit CDlgScanResult(CDEFApp& app);

    // "Error Code errors fix not completed! ..." answered Yes.
    bool ConfirmLeave();

    volatile int shown = 0;
    volatile int firstPaint = 1;

private:
    bool OnInit() override;
    void OnShow(bool show) override;

    CDEFApp& app;
    CFontStatic title, totalCaption, total, groupCaptions[3], groupTexts[3], groupCounts[3];
    CXButton fixButton;
};
