// A window handle that the object does not own, with one-line helpers.
#pragma once

#include <windows.h>

#include <string>

// Base for window wrappers: copying one copies only the handle, and destroying one leaves the
// window open. The helpers pass the handle straight to Windows.
class CWindow {
public:
    CWindow() {}
    explicit CWindow(HWND hwnd) : hwnd(hwnd) {}
    virtual ~CWindow() {}

    HWND Handle() const { return hwnd; }
    // A stored handle can outlive its window, so IsWindow is asked as well.
    bool Exists() const { return hwnd && IsWindow(hwnd); }
    HWND Item(int id) const { return GetDlgItem(hwnd, id); }
    std::wstring Text() const { return WindowText(hwnd); }
    void SetText(const std::wstring& text) const { SetWindowTextW(hwnd, text.c_str()); }
    std::wstring ItemText(int id) const { return WindowText(Item(id)); }
    void SetItemText(int id, const std::wstring& text) const { SetDlgItemTextW(hwnd, id, text.c_str()); }
    void Show(int how) const { ShowWindow(hwnd, how); }
    // IsWindowVisible also needs the parents to be visible, so a shown child of a hidden page
    // gives false.
    bool Visible() const { return hwnd && IsWindowVisible(hwnd); }
    RECT ClientRect() const {
        RECT r = {};
        GetClientRect(hwnd, &r);
        return r;
    }
    // The window's rectangle in its parent's client coordinates.
    RECT RectInParent() const;

    static std::wstring WindowText(HWND window);

protected:
    HWND hwnd = nullptr;
};
