// The check list's mouse: a tick changes only on a press on its box, a press
// anywhere else on a row moves the highlight, whatever the list view's own
// hit test says about the row.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <vector>

#include "ui/CheckListView.h"

namespace {

// Rows whose toggle request reached the owner window, in order of arrival. OwnerProc appends to it
// and the tests compare it with the highlight. It is global because a window procedure has no
// fixture to reach, so SetUp has to empty it between tests.
std::vector<int> toggled;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP_TOGGLE_CHECK) {
        toggled.push_back(static_cast<int>(lParam));
        return 0;
    }
    if (message == WM_NOTIFY) {
        NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.code == LVN_GETDISPINFOW) {
            NMLVDISPINFOW& info = *reinterpret_cast<NMLVDISPINFOW*>(lParam);
            // The list view supplies the buffer. lstrcpynW counts the terminator in cchTextMax and
            // cuts longer text to fit.
            if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 1)
                lstrcpynW(info.item.pszText, L"HKEY_LOCAL_MACHINE\\Software\\Gone", info.item.cchTextMax);
            if (info.item.mask & LVIF_STATE) {
                // The macro shifts 2 into bits 12 to 15, giving 0x2000, so every row reports the
                // same state image.
                info.item.state = INDEXTOSTATEIMAGEMASK(2);
                info.item.stateMask |= LVIS_STATEIMAGEMASK;
            }
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class CheckListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CheckListViewTestOwner";
        // Runs for every test. Once the class exists this call fails and the first registration
        // goes on serving, so the result is not checked.
        RegisterClassW(&windowClass);
        owner = CreateWindowW(L"CheckListViewTestOwner", L"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        HWND view = CreateWindowW(WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 480, 280,
                                  owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1210)), nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 150;
            column.pszText = const_cast<wchar_t*>(L"Column");
            ListView_InsertColumn(view, c, &column);
        }
        list.Attach(view);
        // An LVS_OWNERDATA list stores no rows, only their count; it asks the owner for text and
        // state through LVN_GETDISPINFOW.
        ListView_SetItemCountEx(view, 20, 0);
        UpdateWindow(owner);
        toggled.clear();
    }
    void TearDown() override {
        // Detached while the list window still exists, since destroying the owner destroys its
        // child too.
        list.Detach();
        DestroyWindow(owner);
    }
    void Press(POINT at, WPARAM keys = 0) {
        // SendMessageW returns after the message is handled, so toggled and the highlight can be
        // checked straight after Press.
        SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        SendMessageW(list.Handle(), WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
    }
    // A point inside row's cell of column, a few pixels in from its left edge.
    POINT InCell(int row, int column) {
        RECT cell = {};
        ListView_GetSubItemRect(list.Handle(), row, column, LVIR_BOUNDS, &cell);
        return POINT{cell.left + 6, (cell.top + cell.bottom) / 2};
    }
    std::vector<int> Highlighted() {
        std::vector<int> rows;
        list.SelectedRows(rows);
        return rows;
    }
    HWND owner = nullptr;
    CCheckListView list;
};

TEST_F(CheckListViewTest, OnlyAPressOnTheBoxToggles) {
    const RECT box = list.CheckBoxRect(3);
    ASSERT_GT(box.right, box.left);
    ASSERT_GT(box.bottom, box.top);
    Press(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    EXPECT_EQ(toggled, std::vector<int>{3});
    EXPECT_TRUE(Highlighted().empty()) << "a press on the box moved the highlight";

    // Beside the box, in the other columns: the highlight moves, no tick changes.
    toggled.clear();
    for (int column : {1, 2}) {
        // Column 1 is pressed in row 6 and column 2 in row 7, so the second check passes only if
        // the highlight moved.
        Press(InCell(5 + column, column));
        EXPECT_EQ(Highlighted(), std::vector<int>{5 + column}) << "column " << column;
    }
    Press(POINT{box.right + 30, (box.top + box.bottom) / 2});
    EXPECT_EQ(Highlighted(), std::vector<int>{3});
    // The message is built only on failure, when toggled holds at least one row for front().
    EXPECT_TRUE(toggled.empty()) << "a press beside a box toggled row " << toggled.front();
}

TEST_F(CheckListViewTest, ControlAndShiftPressesExtendTheHighlight) {
    Press(InCell(2, 1));
    // Ctrl adds row 4 and makes it the anchor. The Shift press then selects from 4 to 7, which
    // drops row 2.
    Press(InCell(4, 1), MK_CONTROL);
    EXPECT_EQ(Highlighted(), (std::vector<int>{2, 4}));
    Press(InCell(7, 1), MK_SHIFT);
    EXPECT_EQ(Highlighted(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(list.FocusedRow(), 7);
    EXPECT_TRUE(toggled.empty());
}

}  // namespace
