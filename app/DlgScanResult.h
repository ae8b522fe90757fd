// Page 2, the scan's figures per group and in total, with "Fix Errors Now"
// and "Review Errors".
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;
class IPageHost;

// Asked before the window leaves findings that are not fixed: a switch to
// another section, or closing the window.
const wchar_t kLeaveQuestion[] = L"The found errors are not fixed yet. Leave this page?";

// The figure of a group that a stopped scan never reached.
const wchar_t kNotScannedText[] = L"Not scanned";

class CDlgScanResult : public CPage {
public:
    CDlgScanResult(CDEFApp& app, IPageHost& host);

    // The leave question answered Yes.
    bool ConfirmLeave();
    // Backs up and repairs every ticked finding; returns when the repair has ended.
    // Asks first ("Delete N registry entries? ...", No the default) unless
    // the repair starts by itself (AutoRepair), then runs it.
    void FixErrorsNow(bool ask = true);
    // The figures of the findings as the results now hold them.
    void ShowCounts();

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool show) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void AfterFirstPaint();

    CDEFApp& app;
    IPageHost& host;
    CFontStatic title, totalCaption, total, groupCaptions[3], groupTexts[3], groupCounts[3];
    CXButton fixButton, reviewButton;
};
