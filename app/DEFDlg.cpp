#include "app/DEFDlg.h"

#include <algorithm>

#include "app/DEFApp.h"
#include "app/DlgAbout.h"
#include "app/PageAnchors.h"
#include "base/EventTrace.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "ui/BufferedPaint.h"
#include "ui/PageIndex.h"
#include "ui/SplashScreenEx.h"

static_assert(CDpiScale::kPictureIdStep == PICTURE_SCALE_STEP, "the pictures' ids and their lookup agree");

namespace {
const UINT_PTR kCreatePagesTimer = 20;

struct ButtonSetup {
    CXButton CDEFDlg::*button;
    int id, normal, hover;
    const wchar_t* name;  // the window text, for screen readers
    const wchar_t* tooltip;
    int style;
};
}  // namespace

CDEFDlg::CDEFDlg(CDEFApp& app)
    : CDialog(IDD_MAIN),
      app(app),
      homePage(app, *this),
      scanPage(app, *this),
      resultsPage(app, *this),
      fixPage(*this),
      fixResultPage(*this),
      rescuePage(*this),
      settingsPage(app),
      reviewPage(app, *this) {
    pages = {{&homePage, IDD_HOME, L"Home"},
             {&scanPage, IDD_SCAN, L"Scan"},
             {&resultsPage, IDD_SCAN_RESULT, L"ScanResult"},
             {&fixPage, IDD_FIX, L"Fix"},
             {&fixResultPage, IDD_FIX_RESULT, L"FixResult"},
             {&rescuePage, IDD_RESCUE, L"Rescue"},
             {&settingsPage, IDD_SETTINGS, L"General"},
             {&reviewPage, IDD_REVIEW, L"Review"}};
}

CDEFDlg::~CDEFDlg() { Destroy(); }

bool CDEFDlg::OnInit() {
    tasks.Open(hwnd);
    frame.Attach(hwnd, *this);
    // The second copy finds this window by the property (see CDEFApp).
    SetPropW(hwnd, app.exeName.c_str(), reinterpret_cast<HANDLE>(1));
    CDlgAbout::AddToSystemMenu(hwnd);

    auto* splash = new CSplashScreenEx;
    if (splash->Create(hwnd, L"", 500, 15) && splash->SetBitmap(frame.Scale().PictureId(IDB_SPLASH), 255, 0, 255)) {
        splash->Show();
    } else {
        splash->Hide();
    }

    SetText(L"Veltrane");
    SetForegroundWindow(hwnd);
    backgroundBrush = frame.Background();
    SetUpButtons();
    RECT pageFrame = {};
    GetWindowRect(Item(IDC_PAGE_FRAME), &pageFrame);
    MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&pageFrame), 2);
    frame.Measure(pageFrame);
    for (CXButton* button : {&updateButton, &helpButton}) frame.AddTitleButton(*button, false);
    for (CXButton* button : {&minimizeButton, &maximizeButton, &closeButton}) frame.AddTitleButton(*button, true);
    frame.SetMaximizeButton(maximizeButton);
    // The home page now; the others once the window has painted (the timer
    // comes after every paint), or when one is asked for first.
    CreatePage(pages[kHomePage]);
    SetTimer(hwnd, kCreatePagesTimer, 0, nullptr);
    ShowPage(kHomePage);

    RECT window = {};
    GetWindowRect(hwnd, &window);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centred; a window larger than the work area (a high scale on a small
    // screen) keeps its top left corner, the title band to drag it by, on it.
    SetWindowPos(hwnd, nullptr,
                 (std::max)(work.left, work.left + (work.right - work.left - (window.right - window.left)) / 2),
                 (std::max)(work.top, work.top + (work.bottom - work.top - (window.bottom - window.top)) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(hwnd);
    if (!app.leftoverNotice.empty()) PostMessageW(hwnd, WM_APP_LEFTOVERS_REMOVED, 0, 0);
    if (app.scanAtStart) PostMessageW(hwnd, WM_APP_SCAN_AT_START, 0, 0);
    return true;
}

void CDEFDlg::SetUpButtons() {
    const int width = ClientRect().right;
    const CDpiScale& scale = frame.Scale();
    // Created in the tab order, which follows the buttons from left to right;
    // their size is their pictures'.
    const std::pair<int, int> titleButtons[] = {{IDC_MINIMIZE_BUTTON, CMainFrame::kMinimizeFromRight},
                                                {IDC_MAXIMIZE_BUTTON, CMainFrame::kMaximizeFromRight},
                                                {IDC_CLOSE_BUTTON, CMainFrame::kCloseFromRight}};
    for (const auto& [id, fromRight] : titleButtons)
        CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                      width - scale.Pixels(fromRight), scale.Pixels(CMainFrame::kTitleButtonTop), 0, 0, hwnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ResourceInstance(), nullptr);
    const ButtonSetup setups[] = {
        {&CDEFDlg::homeButton, IDC_NAV_HOME, IDB_NAV_HOME, IDB_NAV_HOME_HOVER, L"Scan and Fix",
         L"Fix Errors and Problems", 5},
        {&CDEFDlg::rescueButton, IDC_NAV_RESCUE, IDB_NAV_RESCUE, IDB_NAV_RESCUE_HOVER, L"Rescue", L"Restore", 5},
        {&CDEFDlg::settingsButton, IDC_NAV_SETTINGS, IDB_NAV_SETTINGS, IDB_NAV_SETTINGS_HOVER, L"Settings", L"Settings",
         5},
        {&CDEFDlg::updateButton, IDC_UPDATE_BUTTON, IDB_UPDATE, IDB_UPDATE_HOVER, L"Update", L"Update", 5},
        {&CDEFDlg::helpButton, IDC_HELP_BUTTON, IDB_HELP, IDB_HELP_HOVER, L"Help", L"Help", 4},
        {&CDEFDlg::closeButton, IDC_CLOSE_BUTTON, IDB_CLOSE, IDB_CLOSE_HOVER, L"Close", nullptr, 5},
        {&CDEFDlg::minimizeButton, IDC_MINIMIZE_BUTTON, IDB_MINIMIZE, IDB_MINIMIZE_HOVER, L"Minimize", nullptr, 5},
        {&CDEFDlg::maximizeButton, IDC_MAXIMIZE_BUTTON, IDB_MAXIMIZE, IDB_MAXIMIZE_HOVER, L"Maximize", nullptr, 5},
    };
    for (const ButtonSetup& setup : setups) {
        CXButton& button = this->*setup.button;
        button.Attach(hwnd, setup.id);
        button.SetStyle(setup.style);
        button.SetBitmaps(setup.normal, setup.hover, setup.hover, setup.hover);
        button.SetName(setup.name);
        frame.UseCaptionFont(button);
        if (setup.tooltip) button.SetTooltip(setup.tooltip);
    }
}

bool CDEFDlg::ShowPage(int index, HWND parent) {
    if (!hwnd) return false;
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return tasks.Post([this, index, parent] { SwitchPage(index, parent); });
    return SwitchPage(index, parent);
}

bool CDEFDlg::SwitchPage(int index, HWND parent) {
    // A switch asked for while one is under way (a worker's sent message
    // served inside it) waits for that one to end, so the pages never mix.
    if (switching) {
        pendingPage = index;
        pendingParent = parent;
        return true;
    }
    switching = true;
    bool shown = SwitchPageNow(index, parent);
    switching = false;
    while (pendingPage >= 0) {
        int next = pendingPage;
        pendingPage = -1;
        shown = SwitchPage(next, pendingParent);
    }
    return shown;
}

bool CDEFDlg::SwitchPageNow(int index, HWND parent) {
    int count = static_cast<int>(pages.size());
    HWND old = nullptr;
    if (currentPage >= 0 && currentPage < count) {
        CDialog* current = pages[currentPage].page;
        if (!current) return false;
        if (current->Exists()) old = current->Handle();
    }
    if (index < 0 || index >= count || !pages[index].page) {
        if (old) ShowWindow(old, SW_HIDE);
        return false;
    }
    CPage* page = pages[index].page;
    CreatePage(pages[index]);
    TraceEvent(std::wstring(L"page ") + pages[index].name + L" shown");
    HWND window = page->Exists() ? page->Handle() : nullptr;
    if (window) {
        // The new page is shown under the old one, which hides whatever it
        // paints meanwhile; it is then drawn off screen with all its
        // controls, and put on the screen in one copy once the old page is
        // gone, instead of a blank page that fills in control by control.
        SetParent(window, parent ? parent : hwnd);
        // A control that paints at once (a list view's scroll bars when it
        // lays out its rows) would otherwise paint over the old page above it.
        SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPSIBLINGS);
        HWND below = old && old != window && IsWindowVisible(old) ? old : HWND_TOP;
        const RECT& area = frame.PageArea();
        SetWindowPos(window, below, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE | SWP_NOREDRAW);
        ShowWindow(window, SW_SHOWNA);
        SetFocus(window);
        // The first focus is the page's safe choice, so that Enter never
        // starts what undoes work (the dialog would take its first tab stop).
        const int safeId = page->DefaultButton();
        HWND safe = safeId ? GetDlgItem(window, safeId) : nullptr;
        if (safe && IsWindowVisible(safe) && IsWindowEnabled(safe)) SetFocus(safe);
        // A list view lays out its rows and scroll bars only when it first
        // draws: a first picture, thrown away, lets it do so under the old
        // page, so that the one shown has the scroll bars' room.
        { CPagePicture layout(window); }
        CPagePicture picture(window);
        // Neither step may paint: hiding the old page would let the windows
        // below erase and paint themselves on the screen before the picture.
        const UINT still = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW;
        if (old && old != window) {
            // What ShowWindow would tell the page (its OnShow), without its repaint.
            SendMessageW(old, WM_SHOWWINDOW, FALSE, 0);
            SetWindowPos(old, nullptr, 0, 0, 0, 0, still | SWP_NOZORDER | SWP_HIDEWINDOW);
        }
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, still);
        picture.Show();
    } else if (old) {
        ShowWindow(old, SW_HIDE);
    }
    currentPage = index;
    MarkCurrentSection(index);
    return true;
}

void CDEFDlg::MarkCurrentSection(int index) {
    homeButton.SetSelected(index != kRescuePage && index != kSettingsPage);
    rescueButton.SetSelected(index == kRescuePage);
    settingsButton.SetSelected(index == kSettingsPage);
}

void CDEFDlg::StartScan() {
    if (FixRunning()) return;
    // The scan thread's figures go to the results page, which must be there.
    CreateAllPages();
    scanPage.canStart = 1;
    scanPage.running = 1;
    scanPage.StartScan();
    ShowPage(kScanPageIndex);
}

void CDEFDlg::NavigateTo(int index) {
    // The repair must end before anything else starts.
    if (FixRunning()) return;
    if (scanPage.running) {
        if (scanPage.StopScan(true)) ShowPage(index);
        return;
    }
    if (MayLeaveFindings()) ShowPage(index);
}

bool CDEFDlg::MayLeaveFindings(bool closing) {
    return !(flags.resultsShown || flags.reviewShown) || resultsPage.ConfirmLeave(closing);
}

void CDEFDlg::PressEnter() {
    // The focused push button, as a click would press it; else the page's
    // own choice, when it has one and may be pressed now.
    HWND focus = GetFocus();
    HWND button = nullptr;
    if (focus && IsChild(hwnd, focus) && EnterPresses(focus)) {
        button = focus;
    } else if (currentPage >= 0 && currentPage < static_cast<int>(pages.size())) {
        CPage* page = pages[currentPage].page;
        int id = page->DefaultButton();
        button = id && page->Exists() ? GetDlgItem(page->Handle(), id) : nullptr;
    }
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return;
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void CDEFDlg::PressEscape() {
    // Esc stops a scan the way its Stop button does, and otherwise goes back
    // one step: from the review to the results, from elsewhere home.
    switch (currentPage) {
        case kScanPageIndex:
            if (scanPage.running) scanPage.StopScan();
            return;
        case kReviewPage:
            ShowPage(kResultsPageIndex);
            return;
        case kHomePage:
        case kFixingPage:
            return;
    }
    NavigateTo(kHomePage);
}

int CDEFDlg::ShowMessage(HWND owner, const std::wstring& text, UINT flags) {
    return app.ShowMessage(owner, text, flags);
}

ScanModel& CDEFDlg::Model() { return app.model; }

const std::wstring& CDEFDlg::IniPath() const { return app.iniPath; }

void CDEFDlg::UndoRepair(const std::wstring& archivePath) {
    if (FixRunning()) return;
    if (!ShowPage(kRescuePage)) return;
    rescuePage.RestoreArchiveFile(archivePath);
}

bool CDEFDlg::StopRepairToClose() {
    // A restore runs to its end: it writes keys back as one whole.
    if (!fixPage.Running()) return false;
    // The repair stands still before its next deletion while the user decides.
    fixPage.Pause(true);
    const bool stop =
        app.ShowMessage(hwnd, kStopRepairQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    if (!stop) {
        fixPage.Pause(false);
        return false;
    }
    // The repair may have ended while the question was open; either way the
    // thread is joined here, before anything it uses goes away.
    fixPage.StopAndWait();
    return true;
}

void CDEFDlg::Close() {
    // A second close while the first one asks is the same close.
    if (closeAsking) return;
    closeAsking = true;
    bool mayClose = true;
    if (FixRunning()) {
        mayClose = StopRepairToClose();
    } else if (scanPage.running) {
        // Yes waits for the scan thread's end; the stop shows nothing after it.
        mayClose = scanPage.StopScan(true) != 0;
    } else {
        mayClose = MayLeaveFindings(true);
    }
    closeAsking = false;
    if (!mayClose) return;
    // Whatever a worker posted before it ended is for windows that now go.
    tasks.Close();
    for (PageEntry& entry : pages) {
        if (entry.page->Exists()) entry.page->End(IDCANCEL);
    }
    // A copy started from now on waits for this one to end instead of
    // bringing a closing window forward.
    RemovePropW(hwnd, app.exeName.c_str());
    End(IDCANCEL);
    PostQuitMessage(0);
}

bool CDEFDlg::OnCommand(int id, int code, HWND control) {
    if (code != BN_CLICKED) return CDialog::OnCommand(id, code, control);
    switch (id) {
        case IDC_NAV_HOME:
            NavigateTo(kHomePage);
            return true;
        case IDC_NAV_RESCUE:
            NavigateTo(kRescuePage);
            return true;
        case IDC_NAV_SETTINGS:
            NavigateTo(kSettingsPage);
            return true;
        case IDC_UPDATE_BUTTON:
            app.ShowDownloadPage(hwnd);
            return true;
        case IDC_HELP_BUTTON:
            app.ShowHelp(hwnd);
            return true;
        case IDC_CLOSE_BUTTON:
            Close();
            return true;
        case IDC_MINIMIZE_BUTTON:
            frame.Minimize();
            return true;
        case IDC_MAXIMIZE_BUTTON:
            frame.ToggleMaximized();
            return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CDEFDlg::OnTimer(UINT_PTR id) {
    if (id != kCreatePagesTimer) return frame.OnTimer(id);
    KillTimer(hwnd, kCreatePagesTimer);
    CreateAllPages();
}

bool CDEFDlg::CreatePage(PageEntry& entry) {
    if (entry.page->Exists()) return true;
    if (!entry.page->Create(hwnd)) return false;
    TraceEvent(std::wstring(L"page ") + entry.name + L" created");
    AnchorPage(*entry.page, entry.templateId);
    HWND page = entry.page->Handle();
    SetWindowTextW(page, entry.name);
    // A page paints neither over its controls nor over a page above it.
    SetWindowLongPtrW(page, GWL_STYLE, GetWindowLongPtrW(page, GWL_STYLE) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    const RECT& area = frame.PageArea();
    MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    ShowWindow(page, SW_HIDE);
    return true;
}

void CDEFDlg::CreateAllPages() {
    // Not once the window is closing: no page is made for a window that goes.
    if (!tasks.IsOpen()) return;
    for (PageEntry& entry : pages) CreatePage(entry);
}

void CDEFDlg::OnDestroy() {
    tasks.Close();
    TraceEvent(L"main window destroyed");
    RemovePropW(hwnd, app.exeName.c_str());
    frame.OnDestroy();
}

void CDEFDlg::PlacePages(const RECT& area) {
    for (PageEntry& entry : pages) {
        // A page shown in another window keeps the place that one gives it.
        if (!entry.page->Exists() || GetParent(entry.page->Handle()) != hwnd) continue;
        SetWindowPos(entry.page->Handle(), nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CDEFDlg::LayOutPagesAgain() {
    for (PageEntry& entry : pages) {
        if (entry.page->Exists()) entry.page->LayOutAgain();
    }
}

INT_PTR CDEFDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    INT_PTR result = 0;
    if (frame.OnMessage(message, wParam, lParam, result)) {
        handled = true;
        return result;
    }
    switch (message) {
        case WM_APP_RUN_TASKS:
            handled = true;
            tasks.RunPending();
            return 0;
        case WM_APP_SHOW_PAGE:
            handled = true;
            return SwitchPage(static_cast<int>(wParam), reinterpret_cast<HWND>(lParam)) ? 1 : 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != CDlgAbout::kSystemMenuCommand) break;
            handled = true;
            {
                CDlgAbout about;
                about.DoModal(hwnd);
            }
            return 0;
        case WM_APP_SCAN_AT_START:
            handled = true;
            StartScan();
            return 0;
        case WM_APP_LEFTOVERS_REMOVED:
            handled = true;
            if (!app.leftoverNotice.empty()) {
                std::wstring notice;
                notice.swap(app.leftoverNotice);
                app.ShowMessage(hwnd, notice, MB_OK | MB_ICONINFORMATION);
            }
            return 0;
        case WM_APP_DIALOG_KEY:
            handled = true;
            if (wParam == VK_RETURN) PressEnter();
            if (wParam == VK_ESCAPE) PressEscape();
            return 1;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) focusToRestore = focus;
            } else {
                // After the dialog manager has placed the focus.
                PostMessageW(hwnd, WM_APP_RESTORE_FOCUS, 0, 0);
            }
            return 0;
        case WM_APP_RESTORE_FOCUS: {
            handled = true;
            if (wParam) focusToRestore = reinterpret_cast<HWND>(wParam);
            HWND control = focusToRestore;
            if (GetActiveWindow() == hwnd && control && IsWindow(control) && IsChild(hwnd, control) &&
                IsWindowVisible(control) && IsWindowEnabled(control) && GetFocus() != control)
                SetFocus(control);
            return 0;
        }
        case WM_CLOSE:
            Close();
            handled = true;
            return 0;
    }
    return 0;
}
