#include "app/MainFrame.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "res/resource.h"
#include "ui/Dialog.h"

namespace {
const UINT_PTR kDragTimer = 5;
const int kCaptionFontHeight = 13;

// A control's rectangle in its dialog's client coordinates.
RECT ItemRectInWindow(HWND dialog, int id) {
    RECT area = {};
    GetWindowRect(GetDlgItem(dialog, id), &area);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&area), 2);
    return area;
}
}  // namespace

RECT CMainFrame::ClientRect() const {
    RECT client = {};
    GetClientRect(hwnd, &client);
    return client;
}

void CMainFrame::Attach(HWND window, IFramedPages& framed) {
    hwnd = window;
    pages = &framed;
    HINSTANCE instance = CDialog::ResourceInstance();
    bigIcon.Reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 32, 32, 0)));
    smallIcon.Reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON, 16, 16, 0)));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.Get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.Get()));
    // The maximise box enables the system menu's Maximize and Restore (the
    // system keeps them in step with the window) and lets the shell's
    // Win+Up maximise the window.
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_SYSMENU | WS_MAXIMIZEBOX);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (menu) EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);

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
    darkBrush.Reset(CreateSolidBrush(RGB(0x37, 0x36, 0x2E)));
    LoadScaled();
}

void CMainFrame::Measure(const RECT& pageFrame) {
    pageRect = pageFrame;
    designedPageRect = pageFrame;
    RECT client = ClientRect();
    designedSize = SIZE{client.right, client.bottom};
    // A few pixels at the dialog font, so that the grip grows with the scale.
    RECT grip = {0, 0, 2, 1};
    MapDialogRect(hwnd, &grip);
    resizeBorder = std::max(4, static_cast<int>(grip.right));
    resizeCorner = std::max(resizeBorder * 3, scale.Pixels(CWindowSkin::kCornerSide) + resizeBorder);
}

void CMainFrame::AddTitleButton(CXButton& button, bool own) {
    if (button.Handle()) titlePlaces.push_back({&button, ClientRect().right - button.RectInParent().left, own});
}

void CMainFrame::UseCaptionFont(CXButton& button) {
    captionFontButtons.push_back(&button);
    if (font && button.Handle()) SendMessageW(button.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
}

void CMainFrame::LoadScaled() {
    skin.Load(scale.LoadPicture(IDB_SKIN), scale.Pixels(CWindowSkin::kCornerSide));
    LOGFONTW logFont = {};
    logFont.lfHeight = scale.Pixels(kCaptionFontHeight);
    logFont.lfWeight = FW_BOLD;
    lstrcpynW(logFont.lfFaceName, L"Verdana", LF_FACESIZE);
    font.Reset(CreateFontIndirectW(&logFont));
}

void CMainFrame::Minimize() {
    POINT cursor = {};
    GetCursorPos(&cursor);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(cursor.x, cursor.y));
}

void CMainFrame::ToggleMaximized() { SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0); }

void CMainFrame::LayOut(int width, int height) {
    if (designedSize.cx <= 0) return;  // during the creation, before Measure
    pageRect = designedPageRect;
    pageRect.right += width - designedSize.cx;
    pageRect.bottom += height - designedSize.cy;
    pages->PlacePages(pageRect);
    PlaceTitleButtons(width);
    bool maximized = IsZoomed(hwnd) != FALSE;
    if (maximized != showingMaximized) {
        showingMaximized = maximized;
        // Square corners over the whole work area; rounded ones again after.
        if (maximized) skin.Unshape(hwnd);
        if (maximizeButton && maximizeButton->Handle()) {
            int hover = maximized ? IDB_RESTORE_HOVER : IDB_MAXIMIZE_HOVER;
            maximizeButton->SetBitmaps(maximized ? IDB_RESTORE : IDB_MAXIMIZE, hover, hover, hover);
            maximizeButton->SetName(maximized ? L"Restore" : L"Maximize");
        }
    }
    // The skin's right and bottom parts move: all of it is painted again.
    InvalidateRect(hwnd, nullptr, FALSE);
}

int CMainFrame::ResizeEdgeAt(POINT at) const {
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

void CMainFrame::LimitSize(MINMAXINFO& limits) const {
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

void CMainFrame::BeginDrag(POINT click) {
    if (IsZoomed(hwnd)) return;  // a maximised window stays where it is
    RECT window = {};
    GetWindowRect(hwnd, &window);
    dragPoint = click;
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

void CMainFrame::EndDrag() {
    dragging = false;
    ReleaseCapture();
    KillTimer(hwnd, kDragTimer);
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id != kDragTimer || !dragging) return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    SetWindowPos(hwnd, nullptr, cursor.x - dragPoint.x, cursor.y - dragPoint.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainFrame::OnDestroy() {
    CDpiScale::Forget(hwnd);
    KillTimer(hwnd, kDragTimer);
}

void CMainFrame::PlaceTitleButtons(int width) {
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

void CMainFrame::OnDpiChanged(int dpi, const RECT& suggested) {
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
    // After the dialog manager's own work on this message (see Attach).
    PostMessageW(hwnd, WM_APP_APPLY_SCALE, oldDpi, 0);
}

void CMainFrame::ApplyScale(int oldDpi) {
    RECT frame = ItemRectInWindow(hwnd, IDC_PAGE_FRAME);
    if (EqualRect(&frame, &frameBeforeChange) && oldDpi != scale.Dpi()) LayOutDialogsAgain(oldDpi);
    LoadScaled();
    for (CXButton* button : captionFontButtons) {
        if (font && button->Handle())
            SendMessageW(button->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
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
    pages->LayOutPagesAgain();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CMainFrame::LayOutDialogsAgain(int oldDpi) {
    // What Windows 10 1703 on does for a per-monitor v2 dialog, and Windows
    // 8.1 and Wine do not: every control moved and sized by the change, and
    // the dialogs' fonts made again at the new DPI.
    struct Change {
        int from, to;
        std::vector<std::pair<HFONT, GdiObject<HFONT>>> fonts;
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
                if (pair.first == old) made = pair.second.Get();
            }
            if (!made) {
                LOGFONTW font = {};
                GetObjectW(old, sizeof(font), &font);
                font.lfHeight = MulDiv(font.lfHeight, c.to, c.from);
                font.lfWidth = MulDiv(font.lfWidth, c.to, c.from);
                made = CreateFontIndirectW(&font);
                c.fonts.emplace_back(old, GdiObject<HFONT>(made));
            }
            if (made) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
    // The fonts of the layout before are no longer used by any control: they
    // go when the list is replaced.
    std::vector<GdiObject<HFONT>> made;
    for (auto& pair : change.fonts) {
        if (pair.second) made.push_back(std::move(pair.second));
    }
    dialogFonts.swap(made);
}

void CMainFrame::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client = ClientRect();
    int width = client.right, height = client.bottom;
    if (IsIconic(hwnd)) {
        DrawIcon(dc, (width - GetSystemMetrics(SM_CXICON) + 1) / 2, (height - GetSystemMetrics(SM_CYICON) + 1) / 2,
                 bigIcon.Get());
        EndPaint(hwnd, &paint);
        return;
    }
    {
        MemoryDC memory(dc);
        GdiObject<HBITMAP> surface(CreateCompatibleBitmap(dc, width, height));
        SIZE size = {width, height};
        {
            SelectedObject drawing(memory, surface.Get());
            FillRect(memory, &client, darkBrush.Get());
            FrameRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            skin.Paint(memory, size, designedSize.cx > 0 ? designedSize : size);
            if (IsZoomed(hwnd)) skin.SquareCorners(memory, size);
        }
        // The shape is cut from the painted surface, selected into no DC.
        if (!IsZoomed(hwnd)) skin.ShapeWindow(hwnd, surface.Get(), size);
        PlaceTitleButtons(width);
        SelectedObject copying(memory, surface.Get());
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    }
    EndPaint(hwnd, &paint);
}

bool CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    result = 0;
    switch (message) {
        case WM_PAINT:
            Paint();
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_LBUTTONDOWN:
            BeginDrag(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return dragging;
        case WM_LBUTTONUP:
            EndDrag();
            return false;
        case WM_LBUTTONDBLCLK:
            // On the title area (above the pages), as on a caption.
            if (static_cast<short>(HIWORD(lParam)) >= pageRect.top) return false;
            ToggleMaximized();
            return true;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) LayOut(LOWORD(lParam), HIWORD(lParam));
            return false;
        case WM_GETMINMAXINFO:
            LimitSize(*reinterpret_cast<MINMAXINFO*>(lParam));
            return true;
        case WM_WINDOWPOSCHANGING: {
            // A window without a sizing frame gets no smallest size from the
            // system when it is moved in code: kept here.
            WINDOWPOS& place = *reinterpret_cast<WINDOWPOS*>(lParam);
            if (!(place.flags & SWP_NOSIZE) && designedSize.cx > 0 && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
                place.cx = std::max(place.cx, static_cast<int>(designedSize.cx));
                place.cy = std::max(place.cy, static_cast<int>(designedSize.cy));
            }
            return false;
        }
        case WM_NCHITTEST: {
            if (IsZoomed(hwnd) || IsIconic(hwnd) || designedSize.cx <= 0) return false;
            POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &at);
            int edge = ResizeEdgeAt(at);
            if (!edge) return false;
            result = edge;
            return true;
        }
        case WM_DPICHANGED:
            // Left unhandled: the dialog manager lays the controls out at the new DPI.
            if (lParam) OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return false;
        case WM_APP_APPLY_SCALE:
            ApplyScale(static_cast<int>(wParam));
            return true;
    }
    return false;
}
