// Where CXButton puts its caption and icon, apart from any drawing.
#pragma once

#include <windows.h>

struct CaptionLayout {
    RECT text;         // the caption is drawn in it and clipped to it
    UINT format;       // DrawText format (single line, vertically centred)
    POINT iconOrigin;  // style 5 with an icon
};

const int kButtonStyleBitmap = 4;
const int kButtonStyleBitmapIcon = 5;

// button: the button's size; caption: the caption's measured size; icon:
// the icon bitmap's size (0, 0 without); offset: the caption offset (style 4);
// dpi: the button's, which scales the margins.
CaptionLayout LayOutCaption(int style, SIZE button, SIZE caption, SIZE icon, POINT offset, int dpi = 96);
