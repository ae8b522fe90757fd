#include "ui/CheckListView.h"

#include <commctrl.h>

#include <algorithm>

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

RECT CCheckListView::CheckBoxRect(int row) const {
    RECT box = {};
    RECT icon = {};
    HIMAGELIST states = ListView_GetImageList(hwnd, LVSIL_STATE);
    int width = 0, height = 0;
    if (!states || !ImageList_GetIconSize(states, &width, &height)) return box;
    if (!ListView_GetItemRect(hwnd, row, &icon, LVIR_ICON)) return box;
    // The state image lies just left of the (here empty) icon, over the row's height.
    box = RECT{icon.left - width, icon.top, icon.left, icon.bottom};
    if (box.left < 0 && icon.left >= 0) box.left = 0;
    return box;
}

void CCheckListView::RequestToggle(int row) const {
    SendMessageW(GetParent(hwnd), WM_APP_TOGGLE_CHECK, GetDlgCtrlID(hwnd), row);
}

void CCheckListView::PressRow(int row, WPARAM keys, bool doubleClick, POINT at) {
    SetFocus(hwnd);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if ((keys & MK_SHIFT) && anchorRow >= 0) {
        ListView_SetItemState(hwnd, -1, 0, LVIS_SELECTED);
        for (int r = std::min(anchorRow, row); r <= std::max(anchorRow, row); ++r)
            ListView_SetItemState(hwnd, r, LVIS_SELECTED, LVIS_SELECTED);
        ListView_SetItemState(hwnd, row, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (keys & MK_CONTROL) {
        const UINT now = ListView_GetItemState(hwnd, row, LVIS_SELECTED);
        ListView_SetItemState(hwnd, row, (now ^ LVIS_SELECTED) | LVIS_FOCUSED, both);
        anchorRow = row;
    } else {
        ListView_SetItemState(hwnd, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(hwnd, row, both, both);
        anchorRow = row;
    }
    if (!doubleClick) return;
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = hwnd;
    activate.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = row;
    activate.ptAction = at;
    SendMessageW(GetParent(hwnd), WM_NOTIFY, activate.hdr.idFrom, reinterpret_cast<LPARAM>(&activate));
}

LRESULT CCheckListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A virtual list cannot keep the boxes itself, and versions of the control
    // differ in what they do on a click or space (some toggle every
    // highlighted row, some take a click anywhere on a full row for one on
    // its box): the owner toggles exactly the row meant, and only when the
    // press is on the box itself.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        LVHITTESTINFO hit = {};
        hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int row = ListView_HitTest(hwnd, &hit);
        if (row >= 0) {
            const RECT box = CheckBoxRect(row);
            if (PtInRect(&box, hit.pt)) {
                SetFocus(hwnd);
                RequestToggle(row);
                return 0;
            }
            // The control would take this press for one on the box.
            if (hit.flags & LVHT_ONITEMSTATEICON) {
                PressRow(row, wParam, message == WM_LBUTTONDBLCLK, hit.pt);
                return 0;
            }
            if (!(wParam & MK_SHIFT)) anchorRow = row;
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
