#include "ui/FontStatic.h"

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

void CFontStatic::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    Draw(dc);
    EndPaint(hwnd, &paint);
}

void CFontStatic::Draw(HDC dc) {
    LOGFONTW font = {};
    font.lfHeight = height;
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
    SetTextColor(dc, color);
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
        case WM_SETTEXT: {
            // Hiding first makes the parent repaint behind the old text.
            bool visible = IsWindowVisible(hwnd) != FALSE;
            if (visible) ShowWindow(hwnd, SW_HIDE);
            LRESULT result = Default(message, wParam, lParam);
            if (visible) ShowWindow(hwnd, SW_SHOW);
            return result;
        }
    }
    return Default(message, wParam, lParam);
}
