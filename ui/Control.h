// A child control whose object receives the control's own messages (by
// subclassing) and the notifications its parent reflects back to it.
//
//   CFontStatic title;  title.Attach(dialogHwnd, 1173);
#pragma once

#include "ui/Window.h"

class CControl : public CWindow {
public:
    CControl() {}
    ~CControl() override;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    bool Attach(HWND parent, int id) { return Attach(GetDlgItem(parent, id)); }
    bool Attach(HWND control);
    void Detach();

    // The object attached to a control window, or null.
    static CControl* FromHandle(HWND control);

    // Reflected from the parent; true when drawn.
    virtual bool OnDrawItem(DRAWITEMSTRUCT&) { return false; }
    // Reflected WM_CTLCOLORSTATIC; a brush when the control chooses its colours.
    virtual HBRUSH OnCtlColor(HDC) { return nullptr; }

protected:
    virtual void OnAttach() {}
    // The control's own messages; the default passes them on.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};
