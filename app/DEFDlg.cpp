#include "app/DEFDlg.h"

#include "app/DEFApp.h"
#include "app/VendorLink.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "app/PageIndex.h"
#include "ui/BufferedPaint.h"
#include "ui/SplashScreenEx.h"
#include "Version.h"

namespace {
const UINT_PTR kDragTimer = 5;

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
      fixPage(app),
      fixResultPage(app, *this),
      rescuePage(app),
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
}

bool CDEFDlg::OnInit() {
    HINSTANCE instance = ResourceInstance();
    SendMessageW(hwnd, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 32, 32, 0)));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 16, 16, 0)));
    // The second copy finds this window by the property (see CDEFApp).
    SetPropW(hwnd, app.exeName.c_str(), reinterpret_cast<HANDLE>(1));
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_SYSMENU);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (menu) {
        EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);
    }

    auto* splash = new CSplashScreenEx;
    if (splash->Create(hwnd, L"", 500, 15) && splash->SetBitmap(IDB_SPLASH, 255, 0, 255)) {
        splash->Show();
    } else {
        splash->Hide();
    }

    SetText(L"Veltrane");
    SetForegroundWindow(hwnd);
    darkBrush = CreateSolidBrush(RGB(0x37, 0x36, 0x2E));
    backgroundBrush = darkBrush;
    skin.Load(IDB_SKIN);
    LOGFONTW logFont = {};
    logFont.lfHeight = 13;
    logFont.lfWeight = FW_BOLD;
    lstrcpynW(logFont.lfFaceName, L"Verdana", LF_FACESIZE);
    font = CreateFontIndirectW(&logFont);

    SetUpButtons();

    RECT frame = {};
    GetWindowRect(Item(IDC_PAGE_FRAME), &frame);
    MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&frame), 2);
    pageRect = frame;
    for (PageEntry& entry : pages) {
        if (!entry.page->Exists() && !entry.page->Create(hwnd)) continue;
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
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - (window.right - window.left)) / 2,
                 work.top + (work.bottom - work.top - (window.bottom - window.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(hwnd);
    if (!app.leftoverNotice.empty()) PostMessageW(hwnd, WM_APP_LEFTOVERS_REMOVED, 0, 0);
    if (app.scanAtStart) PostMessageW(hwnd, WM_APP_SCAN_AT_START, 0, 0);
    return true;
}

void CDEFDlg::SetUpButtons() {
    int width = ClientRect().right;
    // Created in the tab order, which follows the buttons from left to right.
    CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, width - 81, 2, 30, 26, hwnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MINIMIZE_BUTTON)), ResourceInstance(), nullptr);
    CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, width - 48, 2, 30, 26, hwnd,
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
    if (hwnd && GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        return SendMessageW(hwnd, WM_APP_SHOW_PAGE, index, reinterpret_cast<LPARAM>(parent)) != 0;
    }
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
    CDialog* page = pages[index].page;
    if (!page->Exists()) page->Create(hwnd);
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
    // RunFix keeps dispatching; the repair must end before anything else starts.
    if (FixRunning()) return;
    if (scanPage.running) {
        if (scanPage.StopScan()) {
            scanPage.leaving = 1;
            ShowPage(index);
        }
        return;
    }
    if (MayLeaveFindings()) ShowPage(index);
}

bool CDEFDlg::MayLeaveFindings() { return !(resultsPage.shown || reviewPage.shown) || resultsPage.ConfirmLeave(); }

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

void CDEFDlg::UndoRepair(const std::wstring& archivePath) {
    if (FixRunning()) return;
    if (!ShowPage(kRescuePage)) return;
    rescuePage.RestoreArchiveFile(archivePath);
}

void CDEFDlg::Close() {
    if (FixRunning()) return;
    if (scanPage.running) {
        if (!scanPage.StopScan()) return;
        for (PageEntry& entry : pages) {
            if (entry.page->Exists()) entry.page->End(IDCANCEL);
        }
    } else if (!MayLeaveFindings()) {
        return;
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
    WPARAM command = IsZoomed(hwnd) ? SC_RESTORE : SC_MINIMIZE;
    SendMessageW(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(cursor.x, cursor.y));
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
    }
    return CDialog::OnCommand(id, code, control);
}

void CDEFDlg::BeginDrag(POINT click) {
    RECT window = {};
    GetWindowRect(hwnd, &window);
    dragPoint = click;
    dragWindowRect = window;
    SetCapture(hwnd);
    int width = window.right - window.left, height = window.bottom - window.top;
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
    RemovePropW(hwnd, app.exeName.c_str());
    KillTimer(hwnd, kDragTimer);
}

void CDEFDlg::PlaceTitleButtons(int width) {
    const struct {
        CXButton& button;
        int x;
    } places[] = {{closeButton, width - 48}, {minimizeButton, width - 81}};
    for (const auto& place : places) {
        if (!place.button.Handle()) continue;
        RECT now = place.button.RectInParent();
        SIZE size = place.button.BitmapSize();
        if (now.left != place.x || now.top != 2 || now.right - now.left != size.cx) {
            SetWindowPos(place.button.Handle(), nullptr, place.x, 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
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
    skin.Paint(memory, size);
    SelectObject(memory, oldSurface);
    skin.ShapeWindow(hwnd, surface, size);
    SelectObject(memory, surface);
    PlaceTitleButtons(width);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldSurface);
    DeleteObject(surface);
    DeleteDC(memory);
    EndPaint(hwnd, &paint);
}

INT_PTR CDEFDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
        case WM_APP_SHOW_PAGE:
            handled = true;
            return SwitchPage(static_cast<int>(wParam), reinterpret_cast<HWND>(lParam)) ? 1 : 0;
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
    }
    return 0;
}
