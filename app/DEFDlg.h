// The main window: a borderless skinned dialog with the navigation buttons
// on the left and one of eight pages shown in its page area.
#pragma once

#include <vector>

#include "app/DlgFix.h"
#include "app/DlgFixResult.h"
#include "app/DlgHome.h"
#include "app/DlgRescue.h"
#include "app/DlgReview.h"
#include "app/DlgScan.h"
#include "app/DlgScanResult.h"
#include "app/DlgSettingsGeneral.h"
#include "app/MainFrame.h"
#include "ui/Dialog.h"
#include "ui/PageHost.h"
#include "ui/WindowTasks.h"
#include "ui/XButton.h"

class CDEFApp;

// Sent to the main window to switch pages from another thread:
// wParam the index, lParam the parent window or 0; answers 1 when shown.
const UINT WM_APP_SHOW_PAGE = WM_APP + 1;
// Posted by the initialisation when the program was started to scan at once.
const UINT WM_APP_SCAN_AT_START = WM_APP + 10;
// Posted by the initialisation when leftovers of an interrupted backup or
// restore were removed: the window tells the user once it shows.
const UINT WM_APP_LEFTOVERS_REMOVED = WM_APP + 11;
// Sent by the message loop for Enter and Esc pressed anywhere in the window
// (wParam the key), before the dialog manager sees them; answers 1.
const UINT WM_APP_DIALOG_KEY = WM_APP + 12;
// Gives the keyboard focus back once the window is active again: wParam the
// control to focus (one that asked a question), or 0 for the one that had it
// when the window was deactivated.
const UINT WM_APP_RESTORE_FOCUS = WM_APP + 13;

class CDEFDlg : public CDialog, public IPageHost, private IFramedPages {
public:
    explicit CDEFDlg(CDEFApp& app);
    ~CDEFDlg() override;

    bool ShowPage(int index, HWND parent = nullptr) override;
    bool Post(std::function<void()> task) override { return tasks.Post(std::move(task)); }
    void NavigateTo(int index) override;
    void StartScan() override;
    void Close();
    void UndoRepair(const std::wstring& archivePath) override;
    int ShowMessage(HWND owner, const std::wstring& text, UINT flags) override;
    HWND HostWindow() const override { return hwnd; }
    ScanModel& Model() override;
    const std::wstring& IniPath() const override;
    PageFlags& Flags() override { return flags; }
    int CurrentPage() const { return currentPage; }

    CDlgScan& ScanPage() override { return scanPage; }
    CDlgScanResult& ResultsPage() override { return resultsPage; }
    CDlgFix& FixPage() override { return fixPage; }
    CDlgFixResult& FixResultPage() override { return fixResultPage; }

private:
    struct PageEntry {
        CPage* page;
        int templateId;
        const wchar_t* name;
    };

    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    bool SwitchPage(int index, HWND parent);
    // Closing during a repair: true once the user agreed and the repair has stopped.
    bool StopRepairToClose();
    bool SwitchPageNow(int index, HWND parent);
    void MarkCurrentSection(int index);
    void PressEnter();
    void PressEscape();
    // True when leaving the findings on screen is fine: none are shown, or
    // the user answered Yes to the leave (or, closing, the close) question.
    bool MayLeaveFindings(bool closing = false);
    void SetUpButtons();
    // Makes the page's window once, hidden, in the page area.
    bool CreatePage(PageEntry& entry);
    void CreateAllPages();
    void PlacePages(const RECT& area) override;
    void LayOutPagesAgain() override;

    CDEFApp& app;
    // Before the pages: the workers the pages own post here until joined.
    CWindowTasks tasks;
    CDlgHome homePage;
    CDlgScan scanPage;
    CDlgScanResult resultsPage;
    CDlgFix fixPage;
    CDlgFixResult fixResultPage;
    CDlgRescue rescuePage;
    CDlgSettingsGeneral settingsPage;
    CDlgReview reviewPage;
    std::vector<PageEntry> pages;
    PageFlags flags;
    int currentPage = -1;
    bool switching = false;
    int pendingPage = -1;
    HWND pendingParent = nullptr;
    CXButton homeButton, rescueButton, settingsButton, updateButton, helpButton, closeButton, minimizeButton,
        maximizeButton;
    CMainFrame frame;

    // A message box disables the window before it takes the activation, so
    // the dialog manager never sees where the focus was: kept here instead.
    HWND focusToRestore = nullptr;
    bool closeAsking = false;
};
