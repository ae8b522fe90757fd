// A report list view with a check box on every row and the keyboard of
// Windows' own check lists: space toggles the focused row's box, Ctrl+A
// selects every row. Box changes reach the parent as LVN_ITEMCHANGED with
// the state image changed, whether made by mouse, key or program.
//
//   CCheckListView list;  list.Attach(page, 1210);  list.SetChecked(0, true);
#pragma once

#include <vector>

#include "ui/Control.h"

class CCheckListView : public CControl {
public:
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);  // row -1: every row
    int FocusedRow() const;
    // The rows highlighted, in ascending order.
    void SelectedRows(std::vector<int>& rows) const;

private:
    void OnAttach() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
