// Page 4, shown when a repair has ended: this repair's count of errors fixed,
// the time of the last repair from the scan history (loaded each time the
// page is shown), and "Scan Again", which shows what the registry holds now
// (findings left alone are found again).
#pragma once

#include <string>

#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

// The page's note under the figures; a repair that left entries alone puts
// its summary first.
const wchar_t kScanAgainAdvice[] =
    L"Keys that the repair left empty were removed with the entries they held. Scan again to see what is left.";

class IPageHost;

class CDlgFixResult : public CPage {
public:
    explicit CDlgFixResult(IPageHost& host);

    // The archive of the repair shown, which "Undo this repair" restores;
    // empty (the button hidden) when the repair made none.
    void SetUndoArchive(const std::wstring& archivePath);

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override { End(IDOK); }
    void OnShow(bool shown) override;

    IPageHost& host;
    CFontStatic title, totalCaption, total;
    CXButton scanAgainButton, undoButton;
    std::wstring undoArchive;
};
