// Paints a window with all its descendants off screen and puts the result on
// the screen in one copy, so that a page that has just been shown appears at
// once instead of control by control over a blank background.
//
//   CPagePicture picture(page);   // drawn now, while the old page still covers it
//   ShowWindow(old, SW_HIDE);
//   picture.Show();               // on the screen in one copy; nothing left to paint
#pragma once

#include <windows.h>

class CPagePicture {
public:
    // Every window of the tree draws itself through WM_PRINTCLIENT (the
    // standard controls do; our own controls answer it too), children over
    // their parent in z-order.
    explicit CPagePicture(HWND window);
    ~CPagePicture();
    CPagePicture(const CPagePicture&) = delete;
    CPagePicture& operator=(const CPagePicture&) = delete;

    // Copies the picture onto the window and its children and marks them
    // painted; the borders of children with a frame are drawn again.
    void Show();

private:
    HWND window;
    RECT client = {};
    HDC memory = nullptr;
    HBITMAP surface = nullptr;
    HGDIOBJ oldSurface = nullptr;
};
