#include "ui/Page.h"

#include "ui/DpiScale.h"
#include "ui/HighContrast.h"

bool EnterPresses(HWND control) {
    wchar_t type[16] = L"";
    if (!control || !GetClassNameW(control, type, 16) || lstrcmpiW(type, L"Button") != 0) return false;
    LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW;
}

namespace {
const COLORREF kPageColor = RGB(255, 255, 255);
}

CPage::CPage(int templateId) : CDialog(templateId) {
    brushColor = CHighContrast::Background(kPageColor);
    backgroundBrush = CreateSolidBrush(brushColor);
}

CPage::~CPage() {
    Destroy();
    DeleteObject(backgroundBrush);
}

void CPage::OnCancel() {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CPage::SetAnchors(const std::vector<CAnchorLayout::Rule>& rules, UINT others) {
    if (!hwnd) return;
    layout.Attach(hwnd, rules, others);
}

void CPage::LayOutAgain() {
    if (!layout.Attached()) return;
    layout.Apply();
    OnLayout();
}

INT_PTR CPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED) LayOutAgain();
    // A high-contrast theme switched on or off since: the page's background follows at its next showing.
    if (message == WM_SHOWWINDOW && wParam && CHighContrast::Background(kPageColor) != brushColor) {
        brushColor = CHighContrast::Background(kPageColor);
        DeleteObject(backgroundBrush);
        backgroundBrush = CreateSolidBrush(brushColor);
    }
    // The designed layout is the new scale's (wParam the old DPI, lParam the new).
    if (message == WM_APP_SCALE_CHANGED && layout.Attached())
        layout.Rescale(static_cast<int>(wParam), static_cast<int>(lParam));
    if (message == WM_ERASEBKGND) {
        // A themed control paints the page's background behind itself through
        // its own device context, which the system does not clip to the
        // control: only the control's own rectangle is filled then.
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND owner = WindowFromDC(dc);
        if (owner && owner != hwnd && IsChild(hwnd, owner)) {
            RECT area = {};
            GetWindowRect(owner, &area);
            MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&area), 2);
            FillRect(dc, &area, backgroundBrush);
            handled = true;
            return 1;
        }
    }
    return CDialog::OnMessage(message, wParam, lParam, handled);
}
