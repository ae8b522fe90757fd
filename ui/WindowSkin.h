// A window's background bitmap whose key-coloured corner pixels are cut
// from the window's shape, giving it rounded corners.
//
//   skin.Load(scale.LoadPicture(180), scale.Pixels(CWindowSkin::kCornerSide));  ...  skin.Paint(memoryDc, size);  skin.ShapeWindow(hwnd, surface, size);
#pragma once

#include <windows.h>

class CWindowSkin {
public:
    static const COLORREF kKey = RGB(255, 0, 255);
    static const int kCornerSide = 8;

    CWindowSkin() {}
    ~CWindowSkin();
    CWindowSkin(const CWindowSkin&) = delete;
    CWindowSkin& operator=(const CWindowSkin&) = delete;

    // The bitmap (the caller's, deleted here) and the side of the corner
    // squares at its scale.
    bool Load(HBITMAP picture, int cornerSide = kCornerSide);
    // Draws the skin at (0, 0). It is made for the template's size at the
    // usual dialog font; another font gives another size, and it stretches.
    void Paint(HDC target, SIZE client) const;
    // Cuts the key-coloured corner pixels of the painted surface (a bitmap
    // selected into no device context) from the window's shape. Setting the
    // shape repaints, so it is done only when the size has changed.
    void ShapeWindow(HWND window, HBITMAP painted, SIZE client);

private:
    HBITMAP bitmap = nullptr;
    SIZE shapedFor = {0, 0};
    int cornerSide = kCornerSide;
};
