// A window's background bitmap whose key-coloured corner pixels are cut
// from the window's shape, giving it rounded corners. A window larger than
// the skin's designed size stretches it in nine pieces: the corners keep
// their size, and one column and one row where the picture is uniform (at
// three fifths of its width and height) take the extra room.
//
//   skin.Load(scale.LoadPicture(180), scale.Pixels(CWindowSkin::kCornerSide));  ...  skin.Paint(memoryDc, size, designed);  skin.ShapeWindow(hwnd, surface, size);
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
    // Draws the skin at (0, 0) over `client`. `designed` is the size the
    // whole picture stands for (the template's size at the dialog font,
    // which may differ from the picture's own): the fixed pieces are scaled
    // by that much and the stretching column and row take the rest.
    void Paint(HDC target, SIZE client, SIZE designed) const;
    // Paints the corners' key-coloured pixels over with their neighbours'
    // colours, for a window shown with square corners (maximised).
    void SquareCorners(HDC target, SIZE client) const;
    // Cuts the key-coloured corner pixels of the painted surface (a bitmap
    // selected into no device context) from the window's shape. Setting the
    // shape repaints, so it is done only when the size has changed.
    void ShapeWindow(HWND window, HBITMAP painted, SIZE client);
    // Gives the window its full rectangle back (no corners cut).
    void Unshape(HWND window);

private:
    HBITMAP bitmap = nullptr;
    SIZE shapedFor = {0, 0};
    int cornerSide = kCornerSide;
};
