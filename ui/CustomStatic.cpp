/*
 * Draws a one-line label into a memory bitmap and copies the result to the window in one step. The
 * memory DC and bitmap stay in members from one WM_PAINT to the next, until the client size
 * changes or the object is destroyed. A new text or colour only invalidates the window; Paint then
 * reads the current values.
 */
#include "ui/CustomStatic.h"

#include <string>

#include "ui/DpiScale.h"
#include "ui/HighContrast.h"

CCustomStatic::~CCustomStatic() { FreeSurface(); }

void CCustomStatic::FreeSurface() {
    if (!surface) return;
    // GDI does not delete a bitmap that is still selected into a DC, so the DC gets its first
    // bitmap back before the deletions.
    SelectObject(surface, oldBitmap);
    DeleteObject(surfaceBitmap);
    DeleteDC(surface);
    surface = nullptr;
}

void CCustomStatic::SetBackgroundColor(COLORREF color) {
    background = color;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void CCustomStatic::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT area = ClientRect();
    SIZE size = {area.right, area.bottom};
    if (surface && (size.cx != surfaceSize.cx || size.cy != surfaceSize.cy)) FreeSurface();
    if (!surface) {
        surface = CreateCompatibleDC(dc);
        surfaceBitmap = CreateCompatibleBitmap(dc, size.cx, size.cy);
        oldBitmap = SelectObject(surface, surfaceBitmap);
        surfaceSize = size;
    }
    HBRUSH brush = CreateSolidBrush(CHighContrast::Background(background));
    FillRect(surface, &area, brush);
    DeleteObject(brush);

    // Weight, italics and character set come from the control's own font, or from the stock GUI
    // font when it has none; only height and face are replaced.
    LOGFONTW font = {};
    HFONT windowFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    GetObjectW(windowFont ? windowFont : GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = CDpiScale::ForWindow(hwnd).Pixels(14);
    lstrcpynW(font.lfFaceName, L"Verdana", LF_FACESIZE);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(surface, made);
    SetBkMode(surface, TRANSPARENT);
    SetTextColor(surface, CHighContrast::Text(RGB(0, 0, 0)));
    std::wstring text = Text();
    DrawTextW(surface, text.c_str(), static_cast<int>(text.size()), &area,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    SelectObject(surface, old);
    DeleteObject(made);
    BitBlt(dc, 0, 0, size.cx, size.cy, surface, 0, 0, SRCCOPY);
    EndPaint(hwnd, &paint);
}

LRESULT CCustomStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so erasing beforehand would only add
            // flicker.
            return 1;
        case WM_SETTEXT: {
            LRESULT result = Default(message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return result;
        }
    }
    return Default(message, wParam, lParam);
}
