// A label that paints its text over its parent's background in a font and
// colour of its own; a new text repaints only the label, double-buffered.
//
//   CFontStatic title;  title.Attach(page, 1173);
//   title.SetFont(L"Verdana", 24, RGB(0x14, 0x81, 0xAC), CFontStatic::kBold);
#pragma once

#include <string>

#include "ui/Control.h"

class CFontStatic : public CControl {
public:
    enum StyleFlags {
        kBold = 1,
        kItalic = 2,
        kUnderline = 4,
        kStrikeOut = 8,
        kSmoothed = 16,
        kCentred = 32,
        kRightAligned = 128
    };

    // height in pixels at 96 DPI, drawn at the window's scale.
    void SetFont(const std::wstring& face, int height, COLORREF color, int flags);

    // The DrawText alignment the flags ask for (centred wins over right).
    static UINT AlignmentFormat(int flags);

private:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();
    void PaintParentBackground(HDC dc);
    void Draw(HDC dc);

    std::wstring face = L"Verdana";
    int height = 14;
    COLORREF color = RGB(0, 0, 0);
    int flags = 0;
};
