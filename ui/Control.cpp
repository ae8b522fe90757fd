/*
 * Ties a CControl object to an existing window. Attach stores the object's address in a window
 * property and installs SubclassProc, which passes messages on to the virtual WindowProc;
 * FromHandle reads the property back, so a parent can find the object from a bare handle. Detach
 * undoes both and may be called repeatedly.
 */
#include "ui/Control.h"

#include <commctrl.h>

namespace {
const wchar_t kObjectProperty[] = L"Veltrane.Control";
const UINT_PTR kSubclassId = 0x56544c;
}  // namespace

CControl::~CControl() { Detach(); }

bool CControl::Attach(HWND control) {
    Detach();
    if (!control) return false;
    hwnd = control;
    SetPropW(hwnd, kObjectProperty, this);
    SetWindowSubclass(hwnd, &CControl::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    OnAttach();
    return true;
}

void CControl::Detach() {
    if (hwnd && IsWindow(hwnd)) {
        RemoveWindowSubclass(hwnd, &CControl::SubclassProc, kSubclassId);
        RemovePropW(hwnd, kObjectProperty);
    }
    hwnd = nullptr;
}

CControl* CControl::FromHandle(HWND control) {
    return control ? static_cast<CControl*>(GetPropW(control, kObjectProperty)) : nullptr;
}

LRESULT CControl::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

LRESULT CALLBACK CControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
    CControl* self = reinterpret_cast<CControl*>(data);
    // The last message a window gets. The rest of the chain runs first, then Detach clears hwnd,
    // so the object can outlive its window.
    if (message == WM_NCDESTROY) {
        LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        self->Detach();
        return result;
    }
    return self->WindowProc(message, wParam, lParam);
}
