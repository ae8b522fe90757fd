#include "ui/FontStatic.h"

#include "ui/DpiScale.h"
#include "ui/HighContrast.h"

void CFontStatic::SetFont(const std::wstring& newFace, int newHeight, COLORREF newColor, int newFlags) {
    face = newFace;
    height = newHeight;
    color = newColor;
    flags = newFlags;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

UINT CFontStatic::AlignmentFormat(int styleFlags) {
    if (styleFlags & kCentred) return DT_CENTER;
    if (styleFlags & kRightAligned) return DT_RIGHT;
    return DT_LEFT;
}

// The parent's background behind this label, as the parent erases it.
void CFontStatic::PaintParentBackground(HDC dc) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    SetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Drawn off screen over the parent's background and copied in one piece, so
// that a changed text never shows a blank or the old text for a frame.
void CFontStatic::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT area = ClientRect();
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, area.right, area.bottom);
    HGDIOBJ oldSurface = SelectObject(memory, surface);
    PaintParentBackground(memory);
    Draw(memory);
    BitBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldSurface);
    DeleteObject(surface);
    DeleteDC(memory);
    EndPaint(hwnd, &paint);
}

// The text alone, over whatever the device context already holds (the page's
// own background when the page is printed off screen).
void CFontStatic::Draw(HDC dc) {
    LOGFONTW font = {};
    font.lfHeight = CDpiScale::ForWindow(hwnd).Pixels(height);
    font.lfWeight = (flags & kBold) ? FW_HEAVY : FW_NORMAL;
    font.lfItalic = (flags & kItalic) ? TRUE : FALSE;
    font.lfUnderline = (flags & kUnderline) ? TRUE : FALSE;
    font.lfStrikeOut = (flags & kStrikeOut) ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = (flags & kSmoothed) ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT made = CreateFontIndirectW(&font);
    if (!made) {
        MessageBoxW(GetParent(hwnd), L"Font could not be created!", nullptr, MB_OK);
        return;
    }
    HGDIOBJ old = SelectObject(dc, made);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, CHighContrast::Text(color));
    RECT area = ClientRect();
    std::wstring text = Text();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_WORDBREAK | DT_NOPREFIX | AlignmentFormat(flags));
    SelectObject(dc, old);
    DeleteObject(made);
}

LRESULT CFontStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_PRINTCLIENT:
            Draw(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_APP_SCALE_CHANGED:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: {
            // Only this label's rectangle is painted again, background and all.
            LRESULT result = Default(message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return result;
        }
    }
    return Default(message, wParam, lParam);
}
