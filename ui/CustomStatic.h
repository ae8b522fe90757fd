// A label painted through a memory surface kept between paints, so that a
// text changed many times a second does not flicker.
#pragma once

#include "ui/Control.h"

class CCustomStatic : public CControl {
public:
    ~CCustomStatic() override;
    void SetBackgroundColor(COLORREF color);

private:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();
    void FreeSurface();

    COLORREF background = RGB(255, 255, 255);
    HDC surface = nullptr;
    HBITMAP surfaceBitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    SIZE surfaceSize = {0, 0};
};
