// Page 2, the scan's figures per group and in total, with "Fix Errors Now"
// and "Review Errors".
#pragma once

#include <string>

#include "scan/ScanEvents.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;
class IPageHost;

// Asked before the window leaves findings that are not fixed for another section.
const wchar_t kLeaveQuestion[] = L"The found errors are not fixed yet. Leave this page?";
// Asked before the window closes with findings that are not fixed.
const wchar_t kCloseQuestion[] = L"Close Veltrane? The found errors are not fixed yet.";
// Asked before a running scan stops.
const wchar_t kStopQuestion[] = L"Stop scanning?\nThe results show what was found so far.";

// The figure of a group that a stopped scan never reached, and the mark of
// one it cut short.
const wchar_t kNotScannedText[] = L"Not scanned";
const wchar_t kPartialMark[] = L" (partial)";

// A group's figure on the results page: its count, "Not scanned", or its
// count marked partial.
std::wstring GroupFigureText(int findings, GroupCoverage coverage);

class CDlgScanResult : public CPage {
public:
    CDlgScanResult(CDEFApp& app, IPageHost& host);

    // The leave question (or, when the window closes, the close question) answered Yes.
    bool ConfirmLeave(bool closing = false);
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
