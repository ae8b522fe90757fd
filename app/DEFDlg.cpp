#include "app/DEFDlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "Version.h"
#include "base/EventTrace.h"
#include "app/DEFApp.h"
#include "app/DlgAbout.h"
#include "app/PageAnchors.h"
#include "app/VendorLink.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "ui/BufferedPaint.h"
#include "ui/PageIndex.h"
#include "ui/SplashScreenEx.h"

static_assert(CDpiScale::kPictureIdStep == PICTURE_SCALE_STEP, "the pictures' ids and their lookup agree");

namespace {
const UINT_PTR kDragTimer = 5;
// The title buttons at 96 DPI: their left edges from the window's right edge, their top.
const int kCloseFromRight = 48;
const int kMaximizeFromRight = 81;
const int kMinimizeFromRight = 114;
const int kTitleButtonTop = 2;
const int kCaptionFontHeight = 13;

// A control's rectangle in its dialog's client coordinates.
RECT ItemRectInWindow(HWND dialog, int id) {
    RECT area = {};
    GetWindowRect(GetDlgItem(dialog, id), &area);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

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

CDEFDlg::~CDEFDlg() {
    Destroy();
    if (darkBrush) DeleteObject(darkBrush);
    if (font) DeleteObject(font);
    for (HFONT made : dialogFonts) DeleteObject(made);
}

bool CDEFDlg::OnInit() {
    tasks.Open(hwnd);
    HINSTANCE instance = ResourceInstance();
    SendMessageW(hwnd, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 32, 32, 0)));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 16, 16, 0)));
    // The second copy finds this window by the property (see CDEFApp).
    SetPropW(hwnd, app.exeName.c_str(), reinterpret_cast<HANDLE>(1));
    // The maximise box enables the system menu's Maximize and Restore (the
    // system keeps them in step with the window) and lets the shell's
    // Win+Up maximise the window.
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_SYSMENU | WS_MAXIMIZEBOX);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (menu) EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);
    CDlgAbout::AddToSystemMenu(hwnd);

    scale = CDpiScale::ForWindow(hwnd);
    CDpiScale::Remember(hwnd, scale.Dpi());
    // Windows 10 1703 on scales a per-monitor dialog itself when the DPI
    // changes: it sets the fonts and moves and sizes the controls from the
    // dialog units (kept, for this window and its pages alike), and it would
    // size the window from them too. The window takes the size Windows
    // suggests instead (WM_DPICHANGED), which keeps a resized window's
    // proportion, and draws its pictures, fonts and title buttons itself.
    using DialogDpiChange = BOOL(WINAPI*)(HWND, int, int);
    if (auto change = reinterpret_cast<DialogDpiChange>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")))) {
        const int kDisableResize = 2;  // DDC_DISABLE_RESIZE
        change(hwnd, kDisableResize, kDisableResize);
    }

    auto* splash = new CSplashScreenEx;
    if (splash->Create(hwnd, L"", 500, 15) && splash->SetBitmap(scale.PictureId(IDB_SPLASH), 255, 0, 255)) {
        splash->Show();
    } else {
        splash->Hide();
    }

    SetText(L"Veltrane");
    SetForegroundWindow(hwnd);
    darkBrush = CreateSolidBrush(RGB(0x37, 0x36, 0x2E));
    backgroundBrush = darkBrush;
    LoadScaled();

    SetUpButtons();

    RECT frame = {};
    GetWindowRect(Item(IDC_PAGE_FRAME), &frame);
    MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&frame), 2);
    pageRect = frame;
    designedPageRect = frame;
    RECT client = ClientRect();
    designedSize = SIZE{client.right, client.bottom};
    for (CXButton* button : {&updateButton, &helpButton, &minimizeButton, &maximizeButton, &closeButton}) {
        bool own = button == &minimizeButton || button == &maximizeButton || button == &closeButton;
        if (button->Handle()) titlePlaces.push_back({button, client.right - button->RectInParent().left, own});
    }
    // A few pixels at the dialog font, so that the grip grows with the scale.
    RECT grip = {0, 0, 2, 1};
    MapDialogRect(hwnd, &grip);
    resizeBorder = std::max(4, static_cast<int>(grip.right));
    resizeCorner = std::max(resizeBorder * 3, scale.Pixels(CWindowSkin::kCornerSide) + resizeBorder);
    for (PageEntry& entry : pages) {
        if (!entry.page->Exists()) {
            if (!entry.page->Create(hwnd)) continue;
            TraceEvent(std::wstring(L"page ") + entry.name + L" created");
            AnchorPage(*entry.page, entry.templateId);
        }
        HWND page = entry.page->Handle();
        SetWindowTextW(page, entry.name);
        // A page paints neither over its controls nor over a page above it.
        SetWindowLongPtrW(page, GWL_STYLE, GetWindowLongPtrW(page, GWL_STYLE) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        MoveWindow(page, pageRect.left, pageRect.top, pageRect.right - pageRect.left, pageRect.bottom - pageRect.top,
                   FALSE);
        ShowWindow(page, SW_HIDE);
    }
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

void CDEFDlg::LoadScaled() {
    skin.Load(scale.LoadPicture(IDB_SKIN), scale.Pixels(CWindowSkin::kCornerSide));
    if (font) DeleteObject(font);
    LOGFONTW logFont = {};
    logFont.lfHeight = scale.Pixels(kCaptionFontHeight);
    logFont.lfWeight = FW_BOLD;
    lstrcpynW(logFont.lfFaceName, L"Verdana", LF_FACESIZE);
    font = CreateFontIndirectW(&logFont);
}

void CDEFDlg::SetUpButtons() {
    int width = ClientRect().right;
    // Created in the tab order, which follows the buttons from left to right;
    // their size is their pictures'.
    CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                  width - scale.Pixels(kMinimizeFromRight), scale.Pixels(kTitleButtonTop), 0, 0, hwnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MINIMIZE_BUTTON)), ResourceInstance(), nullptr);
    CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                  width - scale.Pixels(kMaximizeFromRight), scale.Pixels(kTitleButtonTop), 0, 0, hwnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MAXIMIZE_BUTTON)), ResourceInstance(), nullptr);
    CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                  width - scale.Pixels(kCloseFromRight), scale.Pixels(kTitleButtonTop), 0, 0, hwnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CLOSE_BUTTON)), ResourceInstance(), nullptr);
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
        if (font) SendMessageW(button.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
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
    if (!page->Exists() && page->Create(hwnd)) {
        TraceEvent(std::wstring(L"page ") + pages[index].name + L" created");
        AnchorPage(*page, pages[index].templateId);
    }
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
        SetWindowPos(window, below, pageRect.left, pageRect.top, pageRect.right - pageRect.left,
                     pageRect.bottom - pageRect.top, SWP_NOACTIVATE | SWP_NOREDRAW);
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
    scanPage.canStart = 1;
    scanPage.running = 1;
    scanPage.StartScan();
    ShowPage(kScanPageIndex);
}

void CDEFDlg::ShowHelp() {
    // The help is a page installed beside the program: it needs no network.
    std::wstring path = app.HelpFilePath();
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        app.ShowMessage(hwnd, L"The help page is missing:\n" + path + L"\nInstalling Veltrane again puts it back.",
                        MB_OK | MB_ICONWARNING);
        return;
    }
    if (OpenWebPage(path)) return;
    app.ShowMessage(hwnd, L"No web browser could open the help page.\nYou can open it yourself:\n" + path,
                    MB_OK | MB_ICONINFORMATION);
}

void CDEFDlg::ShowDownloadPage() {
    std::wstring address = app.DownloadPageAddress();
    if (address.empty()) {
        app.ShowMessage(hwnd,
                        L"This is Veltrane " VELTRANE_VERSION_WSTRING L".\nNewer versions are published where you got "
                        L"Veltrane: its installer upgrades this copy and keeps your backups and settings.",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (OpenWebPage(address)) return;
    app.ShowMessage(hwnd, L"No web browser could open the download page.\nPlease visit it yourself:\n" + address,
                    MB_OK | MB_ICONINFORMATION);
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
    if (app.ShowMessage(hwnd, kStopRepairQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
    // The repair may have ended while the question was open; either way the
    // thread is joined here, before anything it uses goes away.
    fixPage.StopAndWait();
    return true;
}

void CDEFDlg::Close() {
    if (FixRunning()) {
        if (!StopRepairToClose()) return;
    } else if (scanPage.running) {
        // Yes waits for the scan thread's end; the stop shows nothing after it.
        if (!scanPage.StopScan(true)) return;
    } else if (!MayLeaveFindings(true)) {
        return;
    }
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

void CDEFDlg::Minimize() {
    POINT cursor = {};
    GetCursorPos(&cursor);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(cursor.x, cursor.y));
}

void CDEFDlg::ToggleMaximized() { SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0); }

void CDEFDlg::LayOut(int width, int height) {
    if (designedSize.cx <= 0) return;  // during the creation, before OnInit
    pageRect = designedPageRect;
    pageRect.right += width - designedSize.cx;
    pageRect.bottom += height - designedSize.cy;
    for (PageEntry& entry : pages) {
        // A page shown in another window keeps the place that one gives it.
        if (!entry.page->Exists() || GetParent(entry.page->Handle()) != hwnd) continue;
        SetWindowPos(entry.page->Handle(), nullptr, pageRect.left, pageRect.top, pageRect.right - pageRect.left,
                     pageRect.bottom - pageRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceTitleButtons(width);
    bool maximized = IsZoomed(hwnd) != FALSE;
    if (maximized != showingMaximized) {
        showingMaximized = maximized;
        // Square corners over the whole work area; rounded ones again after.
        if (maximized) skin.Unshape(hwnd);
        if (maximizeButton.Handle()) {
            int hover = maximized ? IDB_RESTORE_HOVER : IDB_MAXIMIZE_HOVER;
            maximizeButton.SetBitmaps(maximized ? IDB_RESTORE : IDB_MAXIMIZE, hover, hover, hover);
            maximizeButton.SetName(maximized ? L"Restore" : L"Maximize");
        }
    }
    // The skin's right and bottom parts move: all of it is painted again.
    InvalidateRect(hwnd, nullptr, FALSE);
}

int CDEFDlg::ResizeEdgeAt(POINT at) const {
    RECT client = ClientRect();
    bool left = at.x < resizeBorder, right = at.x >= client.right - resizeBorder;
    bool top = at.y < resizeBorder, bottom = at.y >= client.bottom - resizeBorder;
    // Near a corner, an edge takes the corner: the rounded corner itself is cut away.
    bool nearLeft = at.x < resizeCorner, nearRight = at.x >= client.right - resizeCorner;
    bool nearTop = at.y < resizeCorner, nearBottom = at.y >= client.bottom - resizeCorner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    return 0;
}

void CDEFDlg::LimitSize(MINMAXINFO& limits) const {
    if (designedSize.cx <= 0) return;
    limits.ptMinTrackSize = POINT{designedSize.cx, designedSize.cy};
    // Maximised: the work area of the window's monitor, not over the taskbar
    // (a window without a caption would cover the whole monitor).
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT work = monitor.rcWork;
    limits.ptMaxPosition = POINT{work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
    limits.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
    limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, limits.ptMaxSize.x);
    limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, limits.ptMaxSize.y);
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
            ShowDownloadPage();
            return true;
        case IDC_HELP_BUTTON:
            ShowHelp();
            return true;
        case IDC_CLOSE_BUTTON:
            Close();
            return true;
        case IDC_MINIMIZE_BUTTON:
            Minimize();
            return true;
        case IDC_MAXIMIZE_BUTTON:
            ToggleMaximized();
            return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CDEFDlg::BeginDrag(POINT click) {
    if (IsZoomed(hwnd)) return;  // a maximised window stays where it is
    RECT window = {};
    GetWindowRect(hwnd, &window);
    dragPoint = click;
    dragWindowRect = window;
    SetCapture(hwnd);
    int width = window.right - window.left, height = window.bottom - window.top;
    const int border = scale.Pixels(this->border), corner = scale.Pixels(this->corner);
    RECT inner = {border, border, width - border, height - border};
    const RECT corners[4] = {{border, border, border + corner, border + corner},
                             {width - border - corner, border, width - border, border + corner},
                             {border, height - border - corner, border + corner, height - border},
                             {width - border - corner, height - border - corner, width - border, height - border}};
    if (!PtInRect(&inner, click)) return;
    for (const RECT& square : corners) {
        if (PtInRect(&square, click)) return;
    }
    dragging = true;
    SetTimer(hwnd, kDragTimer, 20, nullptr);
}

void CDEFDlg::EndDrag() {
    dragging = false;
    ReleaseCapture();
    for (UINT_PTR timer = 1; timer <= 9; ++timer) KillTimer(hwnd, timer);
}

void CDEFDlg::OnTimer(UINT_PTR id) {
    if (id != kDragTimer || !dragging) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    SetWindowPos(hwnd, nullptr, cursor.x - dragPoint.x, cursor.y - dragPoint.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDEFDlg::OnDestroy() {
    tasks.Close();
    TraceEvent(L"main window destroyed");
    RemovePropW(hwnd, app.exeName.c_str());
    CDpiScale::Forget(hwnd);
    KillTimer(hwnd, kDragTimer);
}

void CDEFDlg::PlaceTitleButtons(int width) {
    for (const TitlePlace& place : titlePlaces) {
        CXButton& button = *place.button;
        if (!button.Handle()) continue;
        RECT now = button.RectInParent();
        SIZE size = button.BitmapSize();
        int x = width - place.fromRight;
        // The window's own buttons sit at the scale's top; the template's
        // keep the place the dialog's layout gives them.
        int top = place.ownTop ? scale.Pixels(kTitleButtonTop) : now.top;
        if (now.left != x || now.top != top || now.right - now.left != size.cx || now.bottom - now.top != size.cy) {
            SetWindowPos(button.Handle(), nullptr, x, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CDEFDlg::OnDpiChanged(int dpi, const RECT& suggested) {
    int oldDpi = scale.Dpi();
    frameBeforeChange = ItemRectInWindow(hwnd, IDC_PAGE_FRAME);
    scale = CDpiScale(dpi);
    CDpiScale::Remember(hwnd, dpi);
    // The smallest size, the page area and the title buttons' places are the
    // new scale's before the new size arrives, which they limit and lay out.
    auto rescaled = [&](LONG value) { return static_cast<LONG>(MulDiv(value, dpi, oldDpi)); };
    // Never above the suggested size, which the system rounds its own way.
    designedSize = SIZE{std::min(rescaled(designedSize.cx), suggested.right - suggested.left),
                        std::min(rescaled(designedSize.cy), suggested.bottom - suggested.top)};
    designedPageRect = RECT{rescaled(designedPageRect.left), rescaled(designedPageRect.top),
                            rescaled(designedPageRect.right), rescaled(designedPageRect.bottom)};
    for (TitlePlace& place : titlePlaces) place.fromRight = rescaled(place.fromRight);
    resizeBorder = rescaled(resizeBorder);
    resizeCorner = rescaled(resizeCorner);
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // After the dialog manager's own work on this message (see OnInit).
    PostMessageW(hwnd, WM_APP_APPLY_SCALE, oldDpi, 0);
}

void CDEFDlg::ApplyScale(int oldDpi) {
    RECT frame = ItemRectInWindow(hwnd, IDC_PAGE_FRAME);
    if (EqualRect(&frame, &frameBeforeChange) && oldDpi != scale.Dpi()) LayOutDialogsAgain(oldDpi);
    LoadScaled();
    const CXButton* buttons[] = {&homeButton, &rescueButton, &settingsButton, &updateButton,
                                 &helpButton, &closeButton,  &minimizeButton, &maximizeButton};
    for (const CXButton* button : buttons) {
        if (font && button->Handle()) SendMessageW(button->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // Every control below, the pages' too, takes its pictures, fonts and widths at the new scale.
    struct Change {
        int from, to;
    } change = {oldDpi, scale.Dpi()};
    EnumChildWindows(
        hwnd,
        [](HWND child, LPARAM param) -> BOOL {
            const Change& c = *reinterpret_cast<const Change*>(param);
            wchar_t kind[32] = L"";
            GetClassNameW(child, kind, 32);
            if (lstrcmpiW(kind, WC_LISTVIEWW) == 0) CDpiScale::ScaleColumns(child, c.from, c.to);
            SendMessageW(child, WM_APP_SCALE_CHANGED, c.from, c.to);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
    // The pages' anchors took the new scale above: they lay the controls out
    // again even where the page keeps its size.
    RECT client = ClientRect();
    LayOut(client.right, client.bottom);
    for (PageEntry& entry : pages) {
        if (entry.page->Exists()) entry.page->LayOutAgain();
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CDEFDlg::LayOutDialogsAgain(int oldDpi) {
    // What Windows 10 1703 on does for a per-monitor v2 dialog, and Windows
    // 8.1 and Wine do not: every control moved and sized by the change, and
    // the dialogs' fonts made again at the new DPI.
    struct Change {
        int from, to;
        std::vector<std::pair<HFONT, HFONT>> fonts;
    } change = {oldDpi, scale.Dpi(), {}};
    EnumChildWindows(
        hwnd,
        [](HWND child, LPARAM param) -> BOOL {
            Change& c = *reinterpret_cast<Change*>(param);
            // The dialogs' own controls; those a control makes (a list's header) follow it.
            wchar_t kind[16] = L"";
            GetClassNameW(GetParent(child), kind, 16);
            if (lstrcmpW(kind, L"#32770") != 0) return TRUE;
            RECT r = {};
            GetWindowRect(child, &r);
            MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
            SetWindowPos(child, nullptr, MulDiv(r.left, c.to, c.from), MulDiv(r.top, c.to, c.from),
                         MulDiv(r.right - r.left, c.to, c.from), MulDiv(r.bottom - r.top, c.to, c.from),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            HFONT old = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
            if (!old) return TRUE;
            HFONT made = nullptr;
            for (const auto& pair : c.fonts) {
                if (pair.first == old) made = pair.second;
            }
            if (!made) {
                LOGFONTW font = {};
                GetObjectW(old, sizeof(font), &font);
                font.lfHeight = MulDiv(font.lfHeight, c.to, c.from);
                font.lfWidth = MulDiv(font.lfWidth, c.to, c.from);
                made = CreateFontIndirectW(&font);
                c.fonts.emplace_back(old, made);
            }
            if (made) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
    // The fonts of the layout before are no longer used by any control.
    std::vector<HFONT> previous;
    previous.swap(dialogFonts);
    for (const auto& pair : change.fonts) {
        if (pair.second) dialogFonts.push_back(pair.second);
    }
    for (HFONT made : previous) DeleteObject(made);
}

void CDEFDlg::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client = ClientRect();
    int width = client.right, height = client.bottom;
    if (IsIconic(hwnd)) {
        HICON icon = LoadIconW(ResourceInstance(), MAKEINTRESOURCEW(IDI_VELTRANE));
        DrawIcon(dc, (width - GetSystemMetrics(SM_CXICON) + 1) / 2, (height - GetSystemMetrics(SM_CYICON) + 1) / 2,
                 icon);
        EndPaint(hwnd, &paint);
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldSurface = SelectObject(memory, surface);
    FillRect(memory, &client, darkBrush);
    FrameRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SIZE size = {width, height};
    skin.Paint(memory, size, designedSize.cx > 0 ? designedSize : size);
    if (IsZoomed(hwnd)) {
        skin.SquareCorners(memory, size);
    } else {
        SelectObject(memory, oldSurface);
        skin.ShapeWindow(hwnd, surface, size);
        SelectObject(memory, surface);
    }
    PlaceTitleButtons(width);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldSurface);
    DeleteObject(surface);
    DeleteDC(memory);
    EndPaint(hwnd, &paint);
}

INT_PTR CDEFDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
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
        case WM_PAINT:
            Paint();
            handled = true;
            return 0;
        case WM_ERASEBKGND:
            handled = true;
            return 1;
        case WM_CLOSE:
            Close();
            handled = true;
            return 0;
        case WM_LBUTTONDOWN:
            BeginDrag(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            handled = dragging;
            return 0;
        case WM_LBUTTONUP:
            EndDrag();
            return 0;
        case WM_LBUTTONDBLCLK:
            // On the title area (above the pages), as on a caption.
            if (static_cast<short>(HIWORD(lParam)) < pageRect.top) {
                ToggleMaximized();
                handled = true;
            }
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) LayOut(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_GETMINMAXINFO:
            LimitSize(*reinterpret_cast<MINMAXINFO*>(lParam));
            handled = true;
            return 0;
        case WM_WINDOWPOSCHANGING: {
            // A window without a sizing frame gets no smallest size from the
            // system when it is moved in code: kept here.
            WINDOWPOS& place = *reinterpret_cast<WINDOWPOS*>(lParam);
            if (!(place.flags & SWP_NOSIZE) && designedSize.cx > 0 && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
                place.cx = std::max(place.cx, static_cast<int>(designedSize.cx));
                place.cy = std::max(place.cy, static_cast<int>(designedSize.cy));
            }
            return 0;
        }
        case WM_NCHITTEST: {
            if (IsZoomed(hwnd) || IsIconic(hwnd) || designedSize.cx <= 0) return 0;
            POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &at);
            int edge = ResizeEdgeAt(at);
            if (!edge) return 0;
            handled = true;
            return edge;
        }
        case WM_DPICHANGED:
            // Left unhandled: the dialog manager lays the controls out at the new DPI.
            if (lParam) OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_APP_APPLY_SCALE:
            handled = true;
            ApplyScale(static_cast<int>(wParam));
            return 0;
    }
    return 0;
}
