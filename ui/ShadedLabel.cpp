/*
 * Hands one cached background brush to the parent's colour request; the label keeps ownership, so
 * the brush is deleted only on replacement or destruction.
 */
#include "ui/ShadedLabel.h"

CShadedLabel::~CShadedLabel() {
    if (brush) DeleteObject(brush);
}

void CShadedLabel::SetColors(COLORREF text, COLORREF background) {
    textColor = text;
    backgroundColor = background;
    if (brush) DeleteObject(brush);
    brush = CreateSolidBrush(background);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
}

HBRUSH CShadedLabel::OnCtlColor(HDC dc) {
    if (!brush) brush = CreateSolidBrush(backgroundColor);
    SetTextColor(dc, textColor);
    SetBkColor(dc, backgroundColor);
    SetBkMode(dc, OPAQUE);
    return brush;
}
