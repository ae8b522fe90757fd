#include "ui/CheckListView.h"

#include <commctrl.h>

int CCheckListView::FocusedRow() const { return ListView_GetNextItem(hwnd, -1, LVNI_FOCUSED); }

void CCheckListView::SelectedRows(std::vector<int>& rows) const {
    rows.clear();
    for (int row = ListView_GetNextItem(hwnd, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(hwnd, row, LVNI_SELECTED))
        rows.push_back(row);
}

void CCheckListView::OnAttach() {
    const DWORD styles = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP;
    ListView_SetExtendedListViewStyleEx(hwnd, styles, styles);
    // The boxes' state comes from the owner, like the texts.
    ListView_SetCallbackMask(hwnd, LVIS_STATEIMAGEMASK);
}

void CCheckListView::RequestToggle(int row) const {
    SendMessageW(GetParent(hwnd), WM_APP_TOGGLE_CHECK, GetDlgCtrlID(hwnd), row);
}

LRESULT CCheckListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A virtual list cannot keep the boxes itself, and versions of the control
    // differ in what they do on a click or space (some toggle every
    // highlighted row): the owner toggles exactly the row meant.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        LVHITTESTINFO hit = {};
        hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (ListView_HitTest(hwnd, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) {
            SetFocus(hwnd);
            RequestToggle(hit.iItem);
            return 0;
        }
    }
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        int row = FocusedRow();
        if (row >= 0) RequestToggle(row);
        return 0;
    }
    if (message == WM_CHAR && wParam == L' ') return 0;
    if (message == WM_KEYDOWN && wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
        ListView_SetItemState(hwnd, -1, LVIS_SELECTED, LVIS_SELECTED);
        return 0;
    }
    return CControl::WindowProc(message, wParam, lParam);
}
