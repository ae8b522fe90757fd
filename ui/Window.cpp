/*
 * Reads a window's text and finds its place within its parent.
 */
#include "ui/Window.h"

std::wstring CWindow::WindowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    if (length <= 0) return std::wstring();
    std::wstring text(length + 1, L'\0');
    // The extra character holds the terminating null; resizing to the copied count removes it.
    text.resize(GetWindowTextW(window, &text[0], length + 1));
    return text;
}

RECT CWindow::RectInParent() const {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    HWND parent = GetParent(hwnd);
    if (parent) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
