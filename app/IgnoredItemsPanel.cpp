/*
 * Shows the ignore list's entries in a three-column list and removes the selected ones from the
 * file. Attach has to run first, since the other methods work on the list it finds. Refresh keeps
 * the entries it loaded in shown, and RemoveHighlighted uses row numbers as entry indexes, so the
 * rows must stay in file order.
 */
#include "app/IgnoredItemsPanel.h"

#include <commctrl.h>

#include "app/DEFApp.h"
#include "res/resource.h"
#include "scan/IgnoreList.h"
#include "scan/IgnoreListFile.h"
#include "ui/AccessibleName.h"
#include "ui/DpiScale.h"
#include "ui/PageStyle.h"

namespace {

// Pixels at 96 DPI.
const int kColumnWidths[3] = {250, 110, 110};

}  // namespace

void CIgnoredItemsPanel::Attach(HWND dialog) {
    page = dialog;
    list = GetDlgItem(page, IDC_IGNORED_LIST);
    NameControl(list, L"Ignored items");
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP,
                                        LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
    const wchar_t* const titles[] = {L"Key", L"Value", L"Data"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // Widths are given for 96 DPI and scaled to the list's window: 250 becomes 375 at 144 DPI.
        column.cx = CDpiScale::ForWindow(list).Pixels(kColumnWidths[c]);
        column.pszText = const_cast<wchar_t*>(titles[c]);
        ListView_InsertColumn(list, c, &column);
    }
    StyleSmallButton(removeButton, page, IDC_IGNORED_REMOVE, L"Remove", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
}

void CIgnoredItemsPanel::Refresh() {
    IgnoreListFile file(app.model.dataFolder);
    std::wstring problem;
    file.Load(problem);
    shown = file.Entries();
    // Redrawing is off while the rows are replaced, so that the list does not flicker; it must be
    // switched on again before the method ends.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < shown.size(); ++i) {
        IgnoreEntryParts parts = SplitIgnoreEntry(shown[i]);
        // An entry that can never match shows whole, so that it can be removed.
        // "{Default}" is the list's own word for the unnamed value; the review page says "(default)".
        std::wstring value = parts.valueName == L"{Default}" ? std::wstring(L"(default)") : parts.valueName;
        std::wstring cells[3] = {parts.wellFormed ? parts.keyPath : shown[i], value, parts.data};
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = &cells[0][0];
        // The insert sets only the first column; value and data follow as subitems of the row it
        // returns. A failed insert returns -1 and the loop is skipped.
        int at = ListView_InsertItem(list, &item);
        for (int c = 1; c < 3 && at >= 0; ++c) ListView_SetItemText(list, at, c, &cells[c][0]);
    }
    // Whole keys, not "HKEY_LOCAL_MACHINE\SOFTWARE\Mi...": each column as wide
    // as its longest text (or its title), the list scrolling sideways.
    for (int c = 0; c < 3; ++c)
        ListView_SetColumnWidth(
            list, c, shown.empty() ? CDpiScale::ForWindow(list).Pixels(kColumnWidths[c]) : LVSCW_AUTOSIZE_USEHEADER);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

bool CIgnoredItemsPanel::OnCommand(int id) {
    if (id != IDC_IGNORED_REMOVE) return false;
    RemoveHighlighted();
    return true;
}

void CIgnoredItemsPanel::RemoveHighlighted() {
    std::vector<int> rows;
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        rows.push_back(row);
    if (rows.empty()) return;
    IgnoreListFile file(app.model.dataFolder);
    std::wstring problem;
    if (!file.Load(problem)) {
        app.ShowMessage(page, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    // Someone else may have changed the file since it was shown.
    if (file.Entries() != shown) {
        // The row numbers collected above may now point at other entries, so nothing is removed
        // and the user has to select again.
        Refresh();
        app.ShowMessage(page, L"The ignore list was changed meanwhile; it is shown again as it is now.",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    // From the highest row down, because each removal shifts the later entries: with rows 1 and 3,
    // removing 1 first would turn entry 3 into entry 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) file.Remove(static_cast<size_t>(*it));
    if (!file.Save(problem)) {
        app.ShowMessage(page, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    LoadIgnoreList(app.model.dataFolder);
    Refresh();
}
