#include "app/DlgReview.h"

#include <commctrl.h>

#include <algorithm>

#include "app/DEFApp.h"
#include "app/DEFDlg.h"
#include "app/PageStyle.h"
#include "checks/FindingReasons.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "scan/IgnoreList.h"
#include "scan/IgnoreListFile.h"

namespace {

const wchar_t* const kGroupNames[3] = {L"Brenmar Errors Scan", L"User Related Errors", L"Other Related Errors"};
const struct {
    const wchar_t* title;
    int width;
} kColumnSetup[] = {{L"Problem", 230}, {L"Location", 260}, {L"Points to", 160}, {L"Group", 130}};

std::wstring LocationOf(const ScanResult& finding) {
    if (finding.kind != 1) return finding.keyPath;
    return finding.keyPath + L" [" + (finding.valueName.empty() ? std::wstring(L"(default)") : finding.valueName) +
           L"]";
}

}  // namespace

CDlgReview::CDlgReview(CDEFApp& app, CDEFDlg& mainWindow) : CPage(IDD_REVIEW), app(app), mainWindow(mainWindow) {}

bool CDlgReview::OnInit() {
    StyleTitle(title, hwnd);
    list.Attach(hwnd, IDC_REVIEW_LIST);
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumnSetup[c].width;
        column.pszText = const_cast<wchar_t*>(kColumnSetup[c].title);
        ListView_InsertColumn(list.Handle(), c, &column);
    }
    StyleSmallButton(selectAllButton, hwnd, IDC_REVIEW_SELECT_ALL, L"Select All");
    StyleSmallButton(selectNoneButton, hwnd, IDC_REVIEW_SELECT_NONE, L"Select None");
    StyleSmallButton(ignoreButton, hwnd, IDC_REVIEW_IGNORE, L"Ignore Selected");
    StyleSmallButton(fixButton, hwnd, IDC_PAGE_BUTTON, L"Fix Selected Errors");
    return true;
}

bool CDlgReview::OnCommand(int id, int code, HWND control) {
    if (code != BN_CLICKED) return CPage::OnCommand(id, code, control);
    switch (id) {
        case IDC_REVIEW_SELECT_ALL:
            TickAll(true);
            return true;
        case IDC_REVIEW_SELECT_NONE:
            TickAll(false);
            return true;
        case IDC_REVIEW_IGNORE:
            IgnoreSelected();
            return true;
        case IDC_PAGE_BUTTON:
            FixSelected();
            return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgReview::OnShow(bool show) {
    shown = show ? 1 : 0;
    if (!show) return;
    if (filledSerial != app.scanSerial) Fill();
    ShowSelectedCount();
}

int CDlgReview::RowOfItem(int item) const {
    LVITEMW lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    if (!ListView_GetItem(list.Handle(), &lv)) return -1;
    return lv.lParam >= 0 && static_cast<size_t>(lv.lParam) < rows.size() ? static_cast<int>(lv.lParam) : -1;
}

void CDlgReview::Fill() {
    HWND view = list.Handle();
    filling = true;
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(view);
    rows.clear();
    for (const FindingRef& ref : AllFindingRefs()) {
        const ScanResult& finding = FindingAt(ref);
        Row row;
        row.ref = ref;
        row.cells[kProblem] = FindingReason(finding);
        row.cells[kLocation] = LocationOf(finding);
        row.cells[kPointsTo] = finding.valueData;
        row.cells[kGroup] = kGroupNames[ListGroup(ref.list) - 1];
        rows.push_back(row);
    }
    ListView_SetItemCount(view, static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = static_cast<int>(r);
        item.pszText = &rows[r].cells[kProblem][0];
        item.lParam = static_cast<LPARAM>(r);
        item.state = INDEXTOSTATEIMAGEMASK(FindingAt(rows[r].ref).ticked ? 2 : 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
        int at = ListView_InsertItem(view, &item);
        for (int c = 1; c < kColumns && at >= 0; ++c) ListView_SetItemText(view, at, c, &rows[r].cells[c][0]);
    }
    // Some versions of the control start every inserted row unticked.
    for (int item = 0; item < static_cast<int>(rows.size()); ++item) {
        bool ticked = FindingAt(rows[item].ref).ticked;
        if (list.IsChecked(item) != ticked) list.SetChecked(item, ticked);
    }
    sortColumn = -1;
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view, nullptr, TRUE);
    filling = false;
    filledSerial = app.scanSerial;
}

void CDlgReview::ShowSelectedCount() {
    wchar_t text[96];
    wsprintfW(text, L"%d of %d selected", CountTicked(), CountFindings());
    SetItemText(IDC_REVIEW_COUNT, text);
}

bool CDlgReview::OnNotify(NMHDR& header) {
    if (header.idFrom != IDC_REVIEW_LIST) return false;
    if (header.code == LVN_ITEMCHANGED) {
        const NMLISTVIEW& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (filling || !(change.uChanged & LVIF_STATE) ||
            !((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK))
            return false;
        if (change.iItem < 0) {
            // One change for every row (Select All and Select None).
            bool ticked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
            ::TickAll(ticked);
        } else {
            int row = RowOfItem(change.iItem);
            if (row >= 0) FindingAt(rows[row].ref).ticked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        }
        ShowSelectedCount();
        return true;
    }
    if (header.code == LVN_COLUMNCLICK) {
        SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        return true;
    }
    return false;
}

int CALLBACK CDlgReview::CompareRows(LPARAM a, LPARAM b, LPARAM page) {
    const CDlgReview& self = *reinterpret_cast<const CDlgReview*>(page);
    const std::wstring& x = self.rows[a].cells[self.sortColumn];
    const std::wstring& y = self.rows[b].cells[self.sortColumn];
    int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.c_str(), static_cast<int>(x.size()), y.c_str(),
                               static_cast<int>(y.size())) -
                CSTR_EQUAL;
    if (order == 0) return a < b ? -1 : (a > b ? 1 : 0);  // equal cells keep the lists' order
    return self.sortAscending ? order : -order;
}

void CDlgReview::SortBy(int column) {
    if (column < 0 || column >= kColumns) return;
    sortAscending = column == sortColumn ? !sortAscending : true;
    sortColumn = column;
    ListView_SortItems(list.Handle(), CompareRows, reinterpret_cast<LPARAM>(this));
    HWND headerControl = ListView_GetHeader(list.Handle());
    for (int c = 0; c < kColumns; ++c) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        Header_GetItem(headerControl, c, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (c == column) item.fmt |= sortAscending ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(headerControl, c, &item);
    }
}

void CDlgReview::TickAll(bool ticked) {
    filling = true;
    list.SetChecked(-1, ticked);
    filling = false;
    ::TickAll(ticked);
    ShowSelectedCount();
}

void CDlgReview::IgnoreSelected() {
    std::vector<int> items;
    list.SelectedRows(items);
    if (items.empty()) {
        app.ShowMessage(hwnd, L"Highlight the findings to ignore first.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    IgnoreListFile file(app.programFolder);
    std::wstring problem;
    if (!file.Load(problem)) {
        app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<int> ignored;
    int refused = 0;
    std::wstring refusedProblem;
    for (int item : items) {
        int row = RowOfItem(item);
        if (row < 0) continue;
        std::wstring entry;
        if (!IgnoreEntryForFinding(FindingAt(rows[row].ref), entry, problem)) {
            ++refused;
            refusedProblem = problem;
            continue;
        }
        if (std::find(file.Entries().begin(), file.Entries().end(), entry) == file.Entries().end()) file.Append(entry);
        ignored.push_back(item);
    }
    if (!ignored.empty() && !file.Save(problem)) {
        app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    LoadIgnoreList(app.programFolder);

    // Take the rows out without moving the rows the user was looking at.
    HWND view = list.Handle();
    int top = ListView_GetTopIndex(view);
    int removedAbove = 0;
    std::vector<FindingRef> refs;
    filling = true;
    // The control scrolls its focused row into view: give the focus to a row
    // that stays, the first one the user sees.
    int keep = top;
    while (std::binary_search(ignored.begin(), ignored.end(), keep)) ++keep;
    ListView_SetItemState(view, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (keep < ListView_GetItemCount(view)) ListView_SetItemState(view, keep, LVIS_FOCUSED, LVIS_FOCUSED);
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    for (auto it = ignored.rbegin(); it != ignored.rend(); ++it) {
        refs.push_back(rows[RowOfItem(*it)].ref);
        if (*it < top) ++removedAbove;
        ListView_DeleteItem(view, *it);
    }
    RemoveFindings(refs);
    // The findings behind the remaining rows moved up in their lists.
    for (Row& row : rows) {
        size_t below = 0;
        for (const FindingRef& gone : refs)
            if (gone.list == row.ref.list && gone.index < row.ref.index) ++below;
        row.ref.index -= below;
    }
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    filling = false;
    ScrollToTop(top - removedAbove);
    mainWindow.ResultsPage().ShowCounts();
    ShowSelectedCount();

    if (refused > 0) {
        wchar_t count[16];
        wsprintfW(count, L"%d", refused);
        app.ShowMessage(hwnd,
                        std::wstring(count) + (refused == 1 ? L" finding was" : L" findings were") +
                            L" not ignored and stay" + (refused == 1 ? L"s" : L"") + L" in the list. " +
                            refusedProblem + L" The ignore list cannot hold such an entry.",
                        MB_OK | MB_ICONWARNING);
    }
}

void CDlgReview::ScrollToTop(int wantedTop) {
    HWND view = list.Handle();
    int nowTop = ListView_GetTopIndex(view);
    RECT first = {};
    if (wantedTop != nowTop && ListView_GetItemRect(view, 0, &first, LVIR_BOUNDS))
        ListView_Scroll(view, 0, (wantedTop - nowTop) * (first.bottom - first.top));
    InvalidateRect(view, nullptr, TRUE);
}

void CDlgReview::FixSelected() {
    if (FixRunning()) return;
    if (CountTicked() == 0) {
        app.ShowMessage(hwnd, L"No finding is ticked. Tick the findings to repair first.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    mainWindow.ResultsPage().FixErrorsNow();
}
