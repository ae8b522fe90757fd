/*
 * Shows a topmost pop-up with a picture and an optional caption, and closes it by timer or on
 * request. Create must come first, because it stores the style and parent that UseBitmap reads for
 * placement and makes the window that the region is applied to. Both SetBitmap overloads end in
 * UseBitmap, which fixes size, position and shape; Show then applies size and position and starts
 * the timer. Hide and the timer both lead to WM_NCDESTROY, where the object deletes itself.
 */
#include "ui/SplashScreenEx.h"

#include "ui/ColorKeyRegion.h"
#include "ui/Dialog.h"
#include "ui/PngPicture.h"

const wchar_t CSplashScreenEx::kClassName[] = L"SplashScreenExClass";

namespace {
const UINT_PTR kDisplayTimer = 1;

// An already registered class counts as success, so later splashes can reuse it.
bool RegisterSplashClass(bool shadow) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = shadow ? CS_DROPSHADOW : 0;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = CSplashScreenEx::kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
}  // namespace

// The stock font from Create is not ours to delete; ownFont marks one made by SetTextFont.
CSplashScreenEx::~CSplashScreenEx() {
    if (bitmap) DeleteObject(bitmap);
    if (ownFont && font) DeleteObject(font);
}

bool CSplashScreenEx::Create(HWND parentWindow, const std::wstring& caption, DWORD displayTimeMs, int styleFlags) {
    parent = parentWindow;
    text = caption;
    displayTime = displayTimeMs;
    style = styleFlags;
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    bool shadow = (style & kDropShadow) != 0;
    // When the class cannot be registered with a shadow, a second try without it still gives a
    // splash.
    if (!RegisterSplashClass(shadow) && (!shadow || !RegisterSplashClass(false))) return false;
    hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, 0, 0, 1, 1, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    // The object pointer is stored before the procedure is swapped, so WindowProc finds its object
    // from its first message on. Messages sent during creation went to DefWindowProcW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSplashScreenEx::WindowProc));
    return true;
}

bool CSplashScreenEx::SetBitmap(int resourceId, int red, int green, int blue) {
    return UseBitmap(LoadPngPicture(CDialog::ResourceInstance(), resourceId), red, green, blue);
}

bool CSplashScreenEx::SetBitmap(const std::wstring& fileName, int red, int green, int blue) {
    HANDLE loaded = LoadImageW(nullptr, fileName.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    return UseBitmap(static_cast<HBITMAP>(loaded), red, green, blue);
}

// Takes ownership of the loaded bitmap and replaces the one before. A null bitmap leaves the old
// picture, size and position as they were.
bool CSplashScreenEx::UseBitmap(HBITMAP loaded, int red, int green, int blue) {
    if (!loaded) return false;
    if (bitmap) DeleteObject(bitmap);
    bitmap = loaded;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    size = SIZE{info.bmWidth, info.bmHeight};
    RECT around = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // kCenterScreen wins when both flags are set; with neither, the splash is centred on the whole
    // primary screen.
    if (style & kCenterScreen) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    } else if ((style & kCenterParent) && parent) {
        GetWindowRect(parent, &around);
    }
    // For a work area from 0 to 1920 and a picture 400 wide, x is 0 + (1920 - 400) / 2 = 760.
    position.x = around.left + (around.right - around.left - size.cx) / 2;
    position.y = around.top + (around.bottom - around.top - size.cy) / 2;
    // A text rectangle whose right and bottom are both zero counts as unset and becomes the whole
    // picture.
    if (textRect.right == 0 && textRect.bottom == 0) textRect = RECT{0, 0, size.cx, size.cy};
    if (red != -1 && green != -1 && blue != -1 && hwnd) {
        HRGN region = RegionFromBitmap(bitmap, RGB(red, green, blue));
        // After a successful SetWindowRgn the system owns the region; it is deleted here only when
        // the call fails.
        if (region && !SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
    }
    return true;
}

void CSplashScreenEx::SetText(const std::wstring& caption) {
    text = caption;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void CSplashScreenEx::SetTextFont(int pointSize, const std::wstring& face, bool bold, bool italic, bool underline) {
    LOGFONTW logFont = {};
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height rather than cell height: 9 points at 96 dpi
    // gives -12.
    logFont.lfHeight = -MulDiv(pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = italic;
    logFont.lfUnderline = underline;
    lstrcpynW(logFont.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT made = CreateFontIndirectW(&logFont);
    // The old font is given up only once the new one exists, so a failure keeps the caption
    // drawable.
    if (!made) return;
    if (ownFont && font) DeleteObject(font);
    font = made;
    ownFont = true;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// These three setters don't repaint; the new values show at the next paint.
void CSplashScreenEx::SetTextRect(const RECT& rect) { textRect = rect; }
void CSplashScreenEx::SetTextColor(COLORREF color) { textColor = color; }
void CSplashScreenEx::SetTextFormat(UINT format) { textFormat = format; }

void CSplashScreenEx::Show() {
    if (!hwnd) return;
    SetWindowPos(hwnd, HWND_TOPMOST, position.x, position.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
    // A display time of zero starts no timer, and the splash stays until Hide is called.
    if (displayTime) SetTimer(hwnd, kDisplayTimer, displayTime, nullptr);
}

// The object is gone when this returns, so neither the caller nor a member function may touch it
// afterwards.
void CSplashScreenEx::Hide() {
    if (hwnd) {
        DestroyWindow(hwnd);  // the object goes with its window (WM_NCDESTROY)
    } else {
        delete this;  // the window was never made
    }
}

void CSplashScreenEx::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (bitmap) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (!text.empty()) {
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColor);
        // DrawTextW may change the rectangle it is given under some formats, so it gets a copy.
        RECT area = textRect;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, textFormat);
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK CSplashScreenEx::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CSplashScreenEx* self = reinterpret_cast<CSplashScreenEx*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_ERASEBKGND:
            // Erasing is skipped because Paint covers the window with the bitmap, which avoids a
            // flash.
            return 1;
        case WM_TIMER:
            if (wParam == kDisplayTimer) {
                KillTimer(window, kDisplayTimer);
                self->Hide();
            }
            return 0;
        case WM_NCDESTROY:
            // The pointer is cleared before the delete, so a later message to this window cannot
            // reach the dead object.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->hwnd = nullptr;
            delete self;
            return DefWindowProcW(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
