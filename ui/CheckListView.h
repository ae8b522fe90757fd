// A virtual report list view (LVS_OWNERDATA) with a check box on every row,
// whose owner keeps the rows and their boxes, and the keyboard of Windows'
// own check lists: space toggles the focused row's box, Ctrl+A selects every
// row. A click on a box or the space key asks the parent to toggle that row
// with WM_APP_TOGGLE_CHECK (wParam the control's id, lParam the row); the
// parent answers LVN_GETDISPINFO with the texts and the box state.
//
//   CCheckListView list;  list.Attach(page, 1210);  ListView_SetItemCountEx(list.Handle(), n, 0);
#pragma once

#include <vector>

#include "ui/Control.h"

const UINT WM_APP_TOGGLE_CHECK = WM_APP + 4;

class CCheckListView : public CControl {
public:
    int FocusedRow() const;
    // The rows highlighted, in ascending order.
    void SelectedRows(std::vector<int>& rows) const;
    // The check box of a row in client coordinates: the state image at the
    // left of its first column. Empty when the row has none on screen.
    RECT CheckBoxRect(int row) const;

private:
    void OnAttach() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void RequestToggle(int row) const;
    // A press beside the box on a row: the highlight moves as a list view
    // moves it (Ctrl adds or takes away one row, Shift takes the range from
    // the anchor), and a double click tells the parent as the list would.
    void PressRow(int row, WPARAM keys, bool doubleClick, POINT at);

    int anchorRow = -1;
};
