/*
 * Runs template dialogs, modal or modeless, through one shared dialog procedure. Create and
 * DoModal pass the object as the creation parameter; DialogProc stores it in DWLP_USER at
 * WM_INITDIALOG and from then on hands messages to Dispatch, which picks a virtual handler and
 * reports through handled whether the message was dealt with. End only records the code and sets a
 * flag, on which the loop in DoModal stops and the window is destroyed.
 */
#include "ui/Dialog.h"

#include "ui/Control.h"
#include "ui/HighContrast.h"

namespace {
HINSTANCE resourceInstance = nullptr;
}

HINSTANCE CDialog::ResourceInstance() { return resourceInstance ? resourceInstance : GetModuleHandleW(nullptr); }
void CDialog::SetResourceInstance(HINSTANCE instance) { resourceInstance = instance; }

// The derived part is already gone here, so messages sent during this Destroy reach CDialog's own
// handlers, not the overrides.
CDialog::~CDialog() { Destroy(); }

void CDialog::Destroy() {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    hwnd = nullptr;
}

bool CDialog::Create(HWND parent) {
    modal = false;
    return CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(templateId), parent, &CDialog::DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR CDialog::DoModal(HWND parent, IMessageHook* filter) {
    // These are set before the window is created because OnInit runs inside CreateDialogParamW and
    // may already call End. In that case the dialog is not shown and the loop below does not run.
    modal = true;
    ended = false;
    endCode = IDCANCEL;
    HWND dialog = CreateDialogParamW(ResourceInstance(), MAKEINTRESOURCEW(templateId), parent, &CDialog::DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    if (!dialog) return -1;
    // An owner that was already disabled stays so afterwards; only a change made here is undone.
    bool ownerWasEnabled = parent && IsWindowEnabled(parent);
    if (ownerWasEnabled) EnableWindow(parent, FALSE);
    if (!ended) ShowWindow(dialog, SW_SHOW);
    MSG msg;
    while (!ended) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for outer loops
            break;
        }
        if (got < 0) break;
        // The filter comes before IsDialogMessageW, which would otherwise use up keys such as Tab,
        // Enter and Esc.
        if (filter && filter->PreTranslateMessage(msg)) continue;
        if (IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled before the dialog is destroyed; with a disabled owner, Windows would
    // activate some other window instead.
    if (ownerWasEnabled) EnableWindow(parent, TRUE);
    Destroy();
    return endCode;
}

void CDialog::End(INT_PTR code) {
    endCode = code;
    ended = true;
    // A modeless dialog is only hidden. Its window and object stay usable until Destroy or the
    // destructor.
    if (!modal && hwnd) {
        ShowWindow(hwnd, SW_HIDE);
    } else if (hwnd) {
        PostMessageW(hwnd, WM_NULL, 0, 0);  // wake the modal loop
    }
}

bool CDialog::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED && code != 0) return false;
    // IsDialogMessageW also sends IDOK for Enter and IDCANCEL for Esc, so these can arrive without
    // a click.
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

INT_PTR CDialog::OnMessage(UINT, WPARAM, LPARAM, bool&) { return 0; }

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    switch (message) {
        case WM_INITDIALOG:
            return OnInit() ? TRUE : FALSE;
        case WM_COMMAND:
            handled = OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY: {
            bool done = OnNotify(*reinterpret_cast<NMHDR*>(lParam));
            handled = done;
            return 0;
        }
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_SHOWWINDOW:
            OnShow(wParam != 0);
            handled = false;
            return 0;
        case WM_DESTROY:
            OnDestroy();
            handled = false;
            return 0;
        case WM_DRAWITEM: {
            DRAWITEMSTRUCT& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // For a menu item hwndItem holds a menu handle, not a window, so it must not be used
            // for the property lookup.
            CControl* control = item.CtlType == ODT_MENU ? nullptr : CControl::FromHandle(item.hwndItem);
            if (control && control->OnDrawItem(item)) return TRUE;
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (message == WM_CTLCOLORSTATIC) {
                CControl* control = CControl::FromHandle(reinterpret_cast<HWND>(lParam));
                HBRUSH brush = control ? control->OnCtlColor(dc) : nullptr;
                if (brush) return reinterpret_cast<INT_PTR>(brush);
            }
            if (backgroundBrush) {
                SetTextColor(dc, CHighContrast::Text(RGB(0, 0, 0)));
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(backgroundBrush);
            }
            break;
        }
    }
    // Reached by messages without a case and by drawing or colour messages that found no taker.
    // OnMessage has to set handled itself to answer.
    handled = false;
    return OnMessage(message, wParam, lParam, handled);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->hwnd = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    } else {
        self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG, while DWLP_USER is still
    // zero. They are left to the system.
    if (!self) return FALSE;
    INT_PTR result = 0;
    bool handled = false;
    try {
        result = self->Dispatch(message, wParam, lParam, handled);
    } catch (...) {
        handled = false;  // never let an exception cross the system's callback
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        self->hwnd = nullptr;
    }
    if (!handled) return FALSE;
    // For WM_INITDIALOG and the colour messages the system takes the return value itself, such as
    // a brush. Other answers go into DWLP_MSGRESULT, with TRUE returned to say that they count.
    switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_DRAWITEM:
        case WM_QUERYDRAGICON:
            return result;
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}
