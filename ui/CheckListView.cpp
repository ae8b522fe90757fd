#include "ui/CheckListView.h"

#include <commctrl.h>

bool CCheckListView::IsChecked(int row) const {
    return ((ListView_GetItemState(hwnd, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void CCheckListView::SetChecked(int row, bool checked) {
    ListView_SetItemState(hwnd, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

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
}

LRESULT CCheckListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The control's own space handling differs between versions (it may
    // toggle every highlighted row); the focused row is the one meant.
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        int row = FocusedRow();
        if (row >= 0) SetChecked(row, !IsChecked(row));
        return 0;
    }
    if (message == WM_CHAR && wParam == L' ') return 0;
    if (message == WM_KEYDOWN && wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
        ListView_SetItemState(hwnd, -1, LVIS_SELECTED, LVIS_SELECTED);
        return 0;
    }
    return CControl::WindowProc(message, wParam, lParam);
}
