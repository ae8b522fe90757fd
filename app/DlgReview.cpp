/*
 * Shows a scan's findings in a sortable list where the user ticks, ignores, inspects, exports or
 * sends them to repair. The list holds no texts of its own: Fill builds rows and order, and
 * GiveItem answers when the list asks. A list item is an index into order, whose value is an index
 * into rows, whose ref leads to the finding in the model. Sorting and ignoring change order and
 * leave the rows in place. Ticks live in the findings, so a changed tick needs a repaint and a new
 * count. Rows are valid only while filledSerial equals the model's scanSerial.
 */
#include "app/DlgReview.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "app/DEFApp.h"
#include "app/DlgScanResult.h"
#include "checks/FindingReasons.h"
#include "registry/RegistryEditorLink.h"
#include "repair/FixJob.h"
#include "repair/MachinePart.h"
#include "repair/ProcessElevation.h"
#include "res/resource.h"
#include "scan/FindingReport.h"
#include "scan/IgnoreList.h"
#include "scan/IgnoreListFile.h"
#include "ui/AccessibleName.h"
#include "ui/DpiScale.h"
#include "ui/KeyPathFit.h"
#include "ui/PageHost.h"
#include "ui/PageStyle.h"

namespace {

// Posted when the scale changed: the columns fit the list at the new scale.
const UINT WM_APP_FIT_COLUMNS = WM_APP + 5;

// Indexed by column number, the same number that indexes a row's cells, so both must keep one
// order. The widths are designed sizes that go through CDpiScale before use; they add up to 730.
const struct {
    const wchar_t* title;
    int width;
} kColumnSetup[] = {{L"Problem", 200}, {L"Location", 250}, {L"Points to", 150}, {L"Group", 130}};

// Only a finding of kind 1 carries a value name, shown in brackets after the key, as in "Key\Sub
// [Name]". An empty name is the key's default value and shows as (default). Any other kind shows
// the path alone.
std::wstring LocationOf(const ScanResult& finding) {
    if (finding.kind != 1) return finding.keyPath;
    return finding.keyPath + L" [" + (finding.valueName.empty() ? std::wstring(L"(default)") : finding.valueName) +
           L"]";
}

}  // namespace

// onlyLocation is used for a count of 1 alone; for more findings the caller may pass any location.
std::wstring IgnoreQuestion(int count, const std::wstring& onlyLocation, bool highlighted) {
    // Which findings (the highlighted or the ticked), what is ignored, and where the user takes it back.
    const wchar_t* which = highlighted ? L"highlighted" : L"ticked";
    if (count == 1)
        return std::wstring(L"Ignore the ") + which + L" finding " + onlyLocation +
               L"?\nIt will no longer be reported. To report it again, remove it in Settings, Ignored items.";
    // The fixed buffer is enough because only a number and one of two short words go in. The
    // location has no such bound, which is why the branch above builds a string instead.
    wchar_t text[200];
    wsprintfW(text,
              L"Ignore the %d %s findings?\nThey will no longer be reported. To report them again, remove them "
              L"in Settings, Ignored items.",
              count, which);
    return text;
}

CDlgReview::CDlgReview(CDEFApp& app, IPageHost& host) : CPage(IDD_REVIEW), app(app), host(host) {}

// The list must be attached before its columns are inserted, and the columns must exist before
// OnLayout can share out the room. ShowDetails runs with nothing highlighted yet and so puts up
// the hint text.
bool CDlgReview::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    list.Attach(hwnd, IDC_REVIEW_LIST);
    // Named as a label before them would name them.
    NameControl(list.Handle(), L"Findings");
    NameControl(Item(IDC_REVIEW_DETAILS), L"Details of the highlighted finding");
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = CDpiScale::ForWindow(hwnd).Pixels(kColumnSetup[c].width);
        // The structure serves reading and writing, so its text pointer is not const; inserting a
        // column only reads it.
        column.pszText = const_cast<wchar_t*>(kColumnSetup[c].title);
        ListView_InsertColumn(list.Handle(), c, &column);
    }
    StyleSmallButton(ignoreButton, hwnd, IDC_REVIEW_IGNORE, L"Ignore Selected", IDB_SMALL_BUTTON,
                     IDB_SMALL_BUTTON_HOVER);
    StyleSmallButton(fixButton, hwnd, IDC_PAGE_BUTTON, L"Fix Selected Errors", IDB_SMALL_BUTTON,
                     IDB_SMALL_BUTTON_HOVER);
    ShowDetails();
    CreateCellTip();
    OnLayout();
    return true;
}

void CDlgReview::OnLayout() {
    HWND view = list.Handle();
    // Until OnInit has attached the list there is nothing to fit.
    if (!view) return;
    // Every column shows at every size and scale (the group too): the room
    // beside the designed widths goes to the key and what it points to, two
    // fifths each, and the problem, the rest; the group keeps
    // its width. Set from the designed widths, so that a size gives the same
    // widths whatever came before.
    const CDpiScale scale = CDpiScale::ForWindow(hwnd);
    RECT client = list.ClientRect();
    int room = client.right;
    // While no vertical scroll bar shows, its width is kept free, so the columns still fit when
    // longer contents bring the bar up.
    if (!(GetWindowLongPtrW(view, GWL_STYLE) & WS_VSCROLL)) room -= scale.SystemMetric(SM_CXVSCROLL);
    int designed[kColumns] = {};
    int total = 0;
    for (int c = 0; c < kColumns; ++c) total += designed[c] = scale.Pixels(kColumnSetup[c].width);
    // With designed widths of 200, 250, 150 and 130 and a room of 930, delta is 200: location and
    // target gain 80 each, the problem 40, giving 240, 330, 230 and 130. With a room of 630, delta
    // is -100: location and target lose 50 each and the problem keeps its 200. The last share is
    // what the others leave, so rounding loses no pixel.
    const int delta = room - total;
    const int wide[3] = {1, 2, 0};
    // Short of room, the problem's few words stay whole: the key and what it
    // points to give it up (their cells show their ends and a tip).
    const int shares[3] = {delta < 0 ? delta / 2 : delta * 2 / 5, delta < 0 ? delta - delta / 2 : delta * 2 / 5,
                           delta < 0 ? 0 : delta - 2 * (delta * 2 / 5)};
    // No shared column goes below this width. In a very small window the columns may then add up
    // to more than the room.
    const int narrowest = scale.Pixels(60);
    for (int i = 0; i < 3; ++i) {
        const int width = std::max(narrowest, designed[wide[i]] + shares[i]);
        // A width is set only when it differs, which spares the list a needless update on each
        // layout.
        if (ListView_GetColumnWidth(view, wide[i]) != width) ListView_SetColumnWidth(view, wide[i], width);
    }
    if (ListView_GetColumnWidth(view, 3) != designed[3]) ListView_SetColumnWidth(view, 3, designed[3]);
}

// Select All, Select None, Ignore and Fix work on the ticks, while opening the editor works on the
// highlighted row that the details describe.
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
            IgnoreFindings(false);
            return true;
        case IDC_PAGE_BUTTON:
            FixSelected();
            return true;
        case IDC_REVIEW_OPEN_EDITOR:
            OpenInRegistryEditor(DetailsItem());
            return true;
        case IDC_REVIEW_SAVE_REPORT:
            SaveReport();
            return true;
    }
    return CPage::OnCommand(id, code, control);
}

// The rows are rebuilt only after another scan, so sorting, highlight and scroll position survive
// a change of pages. The count is refreshed at each show, since ticks are kept in the model and
// not in the page.
void CDlgReview::OnShow(bool show) {
    host.Flags().reviewShown = show ? 1 : 0;
    if (!show) return;
    if (filledSerial != app.model.scanSerial) Fill();
    ShowSelectedCount();
}

void CDlgReview::Fill() {
    rows.clear();
    order.clear();
    for (const FindingRef& ref : AllFindingRefs()) {
        const ScanResult* found = FindingAt(ref);
        // A reference that leads to no finding gets no row. That is why order takes its value from
        // rows.size() and not from a counter of references.
        if (!found) continue;
        const ScanResult& finding = *found;
        Row row;
        row.ref = ref;
        row.cells[kProblem] = FindingReason(finding);
        row.cells[kLocation] = LocationOf(finding);
        row.cells[kPointsTo] = finding.valueData;
        row.cells[kGroup] = ScanGroupName(ListGroup(ref.list));
        order.push_back(static_cast<int>(rows.size()));
        rows.push_back(row);
    }
    HWND view = list.Handle();
    // Highlight and focus belong to item positions, which are about to stand for other findings.
    ListView_SetItemState(view, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(view, static_cast<int>(order.size()), 0);
    // A new scan starts in the lists' own order. SortBy(-1) with sortColumn already at -1 restores
    // that order and also takes the arrow off the header.
    if (sortColumn >= 0) {
        sortColumn = -1;
        SortBy(-1);
    }
    InvalidateRect(view, nullptr, TRUE);
    filledSerial = app.model.scanSerial;
}

// Answers the list's request for one cell's text, its tick box or both, as the mask says. An item
// beyond order is left unanswered, and a text longer than the list's buffer is cut to cchTextMax
// with its terminator.
void CDlgReview::GiveItem(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= order.size()) return;
    const Row& row = rows[order[item.iItem]];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 && item.iSubItem >= 0 &&
        item.iSubItem < kColumns) {
        const std::wstring& cell = row.cells[item.iSubItem];
        if (listPainting && (item.iSubItem == kLocation || item.iSubItem == kPointsTo)) {
            lstrcpynW(item.pszText, FittedCell(cell, item.iSubItem).c_str(), item.cchTextMax);
        } else {
            lstrcpynW(item.pszText, cell.c_str(), item.cchTextMax);
        }
    }
    const ScanResult* finding = FindingAt(row.ref);
    if ((item.mask & LVIF_STATE) && finding) {
        // State image 2 is the ticked box and 1 the empty one. The state is read from the finding
        // at each request, so a repaint is enough to show a changed tick.
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(finding->ticked ? 2 : 1);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
}

// A protected finding cannot be ticked here, but a tick it already has can be taken off. Only this
// one row is drawn again.
void CDlgReview::Toggle(int item) {
    ScanResult* finding = FindingOfItem(item);
    if (!finding) return;
    finding->ticked = !finding->ticked && !IsProtectedFinding(*finding);
    ListView_RedrawItems(list.Handle(), item, item);
    ShowSelectedCount();
}

// Must follow every change of ticks. The fix button is marked as needing elevation when the
// process lacks it and at least one ticked finding is machine-wide; ticks for the user alone leave
// it unmarked.
void CDlgReview::ShowSelectedCount() {
    wchar_t text[96];
    wsprintfW(text, L"%d of %d selected", CountTicked(), CountFindings());
    SetItemText(IDC_REVIEW_COUNT, text);
    fixButton.SetElevationRequired(!ProcessIsElevated() && CountMachineWideTicked(app.model) > 0);
}

INT_PTR CDlgReview::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == WM_APP_FIT_COLUMNS) {
        OnLayout();
        handled = true;
        return 0;
    }
    if (message == WM_APP_TOGGLE_CHECK && wParam == IDC_REVIEW_LIST) {
        Toggle(static_cast<int>(lParam));
        handled = true;
        return 0;
    }
    // The fit is posted and not done at once, so that it runs after this message has been handled.
    // The message itself still goes on to CPage.
    if (message == WM_APP_SCALE_CHANGED && wParam > 0) {
        // The columns were scaled with the list: they fit it again at the new scale.
        PostMessageW(hwnd, WM_APP_FIT_COLUMNS, 0, 0);
    }
    return CPage::OnMessage(message, wParam, lParam, handled);
}

bool CDlgReview::OnNotify(NMHDR& header) {
    // The tip's notification carries the tool's id, not the list's, so it has to be answered
    // before the idFrom test below. The tip receives a pointer, so the text must outlive this call
    // and is kept in a member.
    if (cellTip && header.hwndFrom == cellTip && header.code == TTN_GETDISPINFOW) {
        NMTTDISPINFOW& info = reinterpret_cast<NMTTDISPINFOW&>(header);
        info.lpszText = const_cast<wchar_t*>(tipText.c_str());
        return true;
    }
    if (header.idFrom != IDC_REVIEW_LIST) return false;
    // Any change of the highlight or the focus, one row or a range.
    if (header.code == LVN_ITEMCHANGED || header.code == LVN_ODSTATECHANGED) ShowDetails();
    if (header.code == NM_DBLCLK) {
        // A double click on a box toggles it (the list's own handling); on the row it opens the key.
        const int item = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        if (item >= 0) OpenInRegistryEditor(item);
        return true;
    }
    if (header.code == LVN_GETDISPINFOW) {
        GiveItem(reinterpret_cast<NMLVDISPINFOW&>(header));
        return true;
    }
    if (header.code == LVN_ITEMCHANGED) {
        // A box set from outside (LVM_SETITEMSTATE, accessibility tools).
        const NMLISTVIEW& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Changes of highlight or focus alone end here; ShowDetails has already dealt with them
        // above.
        if (!(change.uChanged & LVIF_STATE) || !(change.uNewState & LVIS_STATEIMAGEMASK)) return false;
        // The state image number sits in bits 12 to 15: 0x2000 shifted by 12 gives 2, ticked, and
        // 0x1000 gives 1, not ticked.
        bool ticked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        // A negative item means that the change was made to all items at once.
        if (change.iItem < 0) {
            ::TickAll(ticked);
        } else if (ScanResult* finding = FindingOfItem(change.iItem)) {
            // A protected finding stays unticked whatever was asked for; the repaint below then
            // shows its box as the finding has it.
            finding->ticked = ticked && !IsProtectedFinding(*finding);
        }
        InvalidateRect(list.Handle(), nullptr, FALSE);
        ShowSelectedCount();
        return true;
    }
    if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_DELETE) {
        // Delete in the list acts on the rows the user pointed at.
        IgnoreFindings(true);
        return true;
    }
    if (header.code == LVN_COLUMNCLICK) {
        SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        return true;
    }
    return false;
}

// Sorts order and leaves rows alone. The same column again turns the direction, another column
// starts ascending, and -1 keeps the current column and direction. The sort starts from the order
// on show: after a sort by Group, a sort by Problem leaves equal problems in their group order.
void CDlgReview::SortBy(int column) {
    if (column >= kColumns) return;
    if (column >= 0) {
        sortAscending = column == sortColumn ? !sortAscending : true;
        sortColumn = column;
    }
    if (sortColumn < 0) {
        // The values are indexes into rows, which Fill added in the lists' order, so sorting the
        // numbers brings that order back.
        std::sort(order.begin(), order.end());
    } else {
        // Equal cells keep the lists' order.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const std::wstring& x = rows[a].cells[sortColumn];
            const std::wstring& y = rows[b].cells[sortColumn];
            // CompareStringW returns 1, 2 or 3 for less, equal and greater; subtracting
            // CSTR_EQUAL, which is 2, gives the usual sign. Descending tests for greater instead
            // of negating less, because equal cells must compare false both ways for the sort to
            // be valid.
            int cmp = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.c_str(), static_cast<int>(x.size()),
                                     y.c_str(), static_cast<int>(y.size())) -
                      CSTR_EQUAL;
            return sortAscending ? cmp < 0 : cmp > 0;
        });
    }
    // The highlight would stay at its positions and so fall on other findings after the sort.
    ListView_SetItemState(list.Handle(), -1, 0, LVIS_SELECTED);
    InvalidateRect(list.Handle(), nullptr, FALSE);
    HWND headerControl = ListView_GetHeader(list.Handle());
    for (int c = 0; c < kColumns; ++c) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        // The format is read first so that changing the arrow keeps its other bits, such as the
        // alignment. With sortColumn at -1 no column matches and each arrow goes.
        Header_GetItem(headerControl, c, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (c == sortColumn) item.fmt |= sortAscending ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(headerControl, c, &item);
    }
}

void CDlgReview::TickAll(bool ticked) {
    ::TickAll(ticked);
    InvalidateRect(list.Handle(), nullptr, FALSE);
    ShowSelectedCount();
}

// Works in a fixed order: choose the items, ask, load the ignore file, add the entries, save, and
// only then take findings out of the page and the model. A failed load or save therefore leaves
// the list as it was.
void CDlgReview::IgnoreFindings(bool highlighted) {
    // Rows of an earlier scan name nothing the user can see now.
    if (filledSerial != app.model.scanSerial) {
        Fill();
        return;
    }
    // The highlighted rows, or the ticks (the choice, as for the repair); in the list's order.
    std::vector<int> items;
    if (highlighted) {
        list.SelectedRows(items);
        items.erase(std::remove_if(items.begin(), items.end(), [this](int item) { return !FindingOfItem(item); }),
                    items.end());
    } else {
        // Walking the items in ascending order matters below, where they are erased from the last
        // to the first.
        for (size_t item = 0; item < order.size(); ++item) {
            const ScanResult* finding = FindingOfItem(static_cast<int>(item));
            if (finding && finding->ticked) items.push_back(static_cast<int>(item));
        }
    }
    if (items.empty()) {
        app.ShowMessage(hwnd,
                        highlighted ? L"No finding is highlighted. Highlight the findings to ignore first."
                                    : L"No finding is ticked. Tick the findings to ignore first.",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (app.ShowMessage(
            hwnd, IgnoreQuestion(static_cast<int>(items.size()), rows[order[items[0]]].cells[kLocation], highlighted),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    IgnoreListFile file(app.model.dataFolder);
    std::wstring problem;
    if (!file.Load(problem)) {
        app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<int> ignored;
    int refused = 0;
    std::wstring refusedProblem;
    for (int item : items) {
        const ScanResult* finding = FindingOfItem(item);
        if (!finding) continue;
        std::wstring entry;
        // A finding that cannot be expressed as an entry does not stop the others. It stays in the
        // list and is counted; of several reasons, the last one is shown at the end.
        if (!IgnoreEntryForFinding(*finding, entry, problem)) {
            ++refused;
            refusedProblem = problem;
            continue;
        }
        // An entry already in the file, or shared by two findings, is written once, yet each of
        // those findings still leaves the list.
        if (std::find(file.Entries().begin(), file.Entries().end(), entry) == file.Entries().end()) file.Append(entry);
        ignored.push_back(item);
    }
    // When every finding was refused there is nothing to save, and the steps below change no row.
    if (!ignored.empty() && !file.Save(problem)) {
        app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
        return;
    }
    LoadIgnoreList(app.model.dataFolder);

    // Take the rows out without moving the rows the user was looking at.
    HWND view = list.Handle();
    int top = ListView_GetTopIndex(view);
    int removedAbove = 0;
    std::vector<FindingRef> refs;
    // Erasing from the end keeps the positions still to come valid. With items 2, 5 and 9 ignored
    // and 6 at the top, two of them lie above, so the new top is 6 - 2 = 4. The entries in rows
    // stay, unused, because the values left in order index them.
    for (auto it = ignored.rbegin(); it != ignored.rend(); ++it) {
        refs.push_back(rows[order[*it]].ref);
        if (*it < top) ++removedAbove;
        order.erase(order.begin() + *it);
    }
    RemoveFindings(refs);
    // The findings behind the remaining rows moved up in their lists.
    for (int shown : order) {
        FindingRef& ref = rows[shown].ref;
        // The removed references still hold their old indexes, so each one below this finding in
        // the same list moves it up by one. With 1 and 4 gone, index 6 becomes 4 and index 2
        // becomes 1.
        size_t below = 0;
        for (const FindingRef& gone : refs)
            if (gone.list == ref.list && gone.index < ref.index) ++below;
        ref.index -= below;
    }
    ListView_SetItemState(view, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The flags keep the list from scrolling or repainting by itself; ScrollToTop does both once,
    // from the position worked out above.
    ListView_SetItemCountEx(view, static_cast<int>(order.size()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    ScrollToTop(top - removedAbove);
    host.ResultsPage().ShowCounts();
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

// In the report view the list scrolls vertically by pixels, so the difference in rows is
// multiplied by the row height: from top 10 to 7 with rows of 20 pixels is -60. The present top is
// read again because a smaller count may have moved it. An empty list has no first row to measure
// and is only repainted.
void CDlgReview::ScrollToTop(int wantedTop) {
    HWND view = list.Handle();
    int nowTop = ListView_GetTopIndex(view);
    RECT first = {};
    if (wantedTop != nowTop && ListView_GetItemRect(view, 0, &first, LVIR_BOUNDS))
        ListView_Scroll(view, 0, (wantedTop - nowTop) * (first.bottom - first.top));
    InvalidateRect(view, nullptr, TRUE);
}

// The repair goes by the ticks, not the highlight, and is run by the results page; here it is only
// refused while one is running or when nothing is ticked.
void CDlgReview::FixSelected() {
    if (FixRunning()) return;
    if (CountTicked() == 0) {
        app.ShowMessage(hwnd, L"No finding is ticked. Tick the findings to repair first.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    host.ResultsPage().FixErrorsNow();
}

// The focused row counts only if it is highlighted too, since Ctrl and a click can leave the focus
// on a row without highlight. Otherwise the first highlighted row is taken, or -1 when there is
// none.
int CDlgReview::DetailsItem() const {
    int item = list.FocusedRow();
    if (item >= 0 && (ListView_GetItemState(list.Handle(), item, LVIS_SELECTED) & LVIS_SELECTED)) return item;
    return ListView_GetNextItem(list.Handle(), -1, LVNI_SELECTED);
}

void CDlgReview::ShowDetails() {
    std::wstring text = L"Highlight a finding to see its whole key, value, data and reason here.";
    const int item = DetailsItem();
    const ScanResult* finding =
        item >= 0 && static_cast<size_t>(item) < order.size() ? FindingAt(rows[order[item]].ref) : nullptr;
    if (finding) {
        // For the shortcut list keyPath names a file and not a registry key, which changes both
        // the label and the advised action. The list is recognised by the model member its entry
        // points to.
        const bool shortcut = AllResultLists()[rows[order[item]].ref.list].list == &ScanModel::shortcutResults;
        // The reason first: it is what the user weighs; the code is the report's.
        text = L"Reason: " + FindingReason(*finding) + L". " + FindingAction(*finding, shortcut) + L".\r\n";
        text += (shortcut ? L"File: " : L"Key: ") + finding->keyPath;
        if (finding->kind == 1)
            text += L"\r\nValue: " + (finding->valueName.empty() ? std::wstring(L"(default)") : finding->valueName) +
                    L"    Points to: " + finding->valueData;
        else if (!finding->valueData.empty())
            text += L"\r\nPoints to: " + finding->valueData;
    }
    // Setting the same text again would scroll the line back to its top.
    if (text == detailsShown) return;
    detailsShown = text;
    SetItemText(IDC_REVIEW_DETAILS, text);
}

// Measures with the list's own font, since another font would cut at the wrong place. The 12
// stands for the cell's margins, at the list's scale. The old font goes back before the DC is
// released, and without a DC the text is returned whole.
std::wstring CDlgReview::FittedCell(const std::wstring& text, int column) const {
    HWND view = list.Handle();
    const int room = ListView_GetColumnWidth(view, column) - CDpiScale::ForWindow(view).Pixels(12);
    HDC dc = GetDC(view);
    if (!dc) return text;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0)));
    std::wstring fitted = FitKeyPath(dc, text, room);
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    return fitted;
}

// Returns the whole text only when the cell is too narrow for it. An empty result means that no
// tip is needed, also for a place outside the cells.
std::wstring CDlgReview::CutCellText(int item, int column) const {
    if (item < 0 || static_cast<size_t>(item) >= order.size() || column < 0 || column >= kColumns) return L"";
    const std::wstring& text = rows[order[item]].cells[column];
    // The first column's box and the cells' margins take room as well.
    const int room = ListView_GetColumnWidth(list.Handle(), column) -
                     CDpiScale::ForWindow(list.Handle()).Pixels(column == 0 ? 30 : 12);
    if (text.empty() || ListView_GetStringWidth(list.Handle(), text.c_str()) <= room) return L"";
    return text;
}

// One tip serves the whole list as a single tool. It follows the mouse by itself and asks the page
// for its text through OnNotify, while ListHoverProc keeps that text matched to the cell under the
// pointer.
void CDlgReview::CreateCellTip() {
    // The list's own tips would show beside this one.
    ListView_SetExtendedListViewStyleEx(list.Handle(), LVS_EX_INFOTIP | LVS_EX_LABELTIP, 0);
    cellTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                              0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!cellTip) return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(list.Handle());
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(cellTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Setting a maximum width also lets the tip break a long text into several lines.
    SendMessageW(cellTip, TTM_SETMAXTIPWIDTH, 0, 600);
    SendMessageW(cellTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    // The page's address travels with the subclass, so the page must live as long as the list
    // window or until the subclass is removed.
    SetWindowSubclass(list.Handle(), ListHoverProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK CDlgReview::ListHoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR page) {
    CDlgReview& self = *reinterpret_cast<CDlgReview*>(page);
    // The coordinates are signed 16-bit values; without the casts a position left of or above the
    // list would become a large positive number.
    if (message == WM_MOUSEMOVE)
        self.OnListMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        // Only what is drawn is cut; the texts read from the list stay whole.
        self.listPainting = true;
        // The list asks for its texts while it paints, inside this call, so the flag covers just
        // those requests.
        LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        self.listPainting = false;
        return result;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, ListHoverProc, 1);
    return DefSubclassProc(window, message, wParam, lParam);
}

// Outside the rows the item is -1 and the text empty, which silences the tip. Moving within the
// same cell returns early, so a tip on show is not taken down with each mouse move.
void CDlgReview::OnListMouseMove(POINT at) {
    LVHITTESTINFO hit = {};
    hit.pt = at;
    int item = ListView_SubItemHitTest(list.Handle(), &hit);
    int column = item >= 0 ? hit.iSubItem : -1;
    // The same cell may hold another text since (a sort, an ignore, a new scan).
    std::wstring text = CutCellText(item, column);
    if (item == tipItem && column == tipColumn && text == tipText) return;
    tipItem = item;
    tipColumn = column;
    tipText = text;
    // The tip asks for its text again when it shows next; an empty text shows none.
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(list.Handle());
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    // Hides the tip of the previous cell; otherwise it would stay up over the new one.
    SendMessageW(cellTip, TTM_POP, 0, 0);
    SendMessageW(cellTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Takes -1 as "nothing highlighted", which is what DetailsItem gives the button, and then tells
// the user what to do.
void CDlgReview::OpenInRegistryEditor(int item) {
    const ScanResult* finding =
        item >= 0 && static_cast<size_t>(item) < order.size() ? FindingAt(rows[order[item]].ref) : nullptr;
    if (!finding) {
        app.ShowMessage(hwnd, L"Highlight the finding to open in Registry Editor first.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::wstring problem;
    if (!RegistryEditorLink().Open(finding->keyPath, problem)) app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
}

void CDlgReview::SaveReport() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t path[MAX_PATH * 4];
    // The buffer serves both ways: it suggests a name and receives the chosen path. Year first and
    // padded numbers make the reports sort by day.
    wsprintfW(path, L"Veltrane report %04u-%02u-%02u.csv", now.wYear, now.wMonth, now.wDay);
    // The user's documents folder first; the dialog remembers a folder chosen later.
    wchar_t documents[MAX_PATH] = L"";
    // If the folder cannot be found the buffer stays empty, and the dialog gets no starting folder
    // and picks its own.
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    OPENFILENAMEW dialog = {};
    dialog.lpstrInitialDir = documents[0] ? documents : nullptr;
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetAncestor(hwnd, GA_ROOT);
    dialog.lpstrFilter = L"CSV for spreadsheets (*.csv)\0*.csv\0Web page to read or print (*.html)\0*.html\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof(path) / sizeof(path[0]);
    dialog.lpstrDefExt = L"csv";
    dialog.lpstrTitle = L"Save Report";
    // OFN_NOCHANGEDIR keeps browsing in the dialog from changing the current directory of the
    // whole process.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) return;
    // The name's own extension decides; a name without one takes the chosen type's.
    std::wstring file = path;
    const wchar_t* extension = PathFindExtensionW(path);
    // The filter index counts from 1 and comes back as the type the user chose, so 2 is the web
    // page.
    FindingReport::Format format = dialog.nFilterIndex == 2 ? FindingReport::kHtml : FindingReport::kCsv;
    // With the CSV type chosen, "list.html" is still written as HTML. An extension not known here,
    // as in "list.txt", is kept and the file is written in the chosen type's format.
    if (lstrcmpiW(extension, L".csv") == 0 || lstrcmpiW(extension, L".htm") == 0 || lstrcmpiW(extension, L".html") == 0)
        format = FindingReport::FormatOfPath(file);
    else if (*extension == L'\0')
        file += format == FindingReport::kHtml ? L".html" : L".csv";
    std::wstring problem;
    if (FindingReport::Of(app.model).Save(file, format, problem))
        app.ShowMessage(hwnd, L"The report was saved to " + file + L".", MB_OK | MB_ICONINFORMATION);
    else
        app.ShowMessage(hwnd, problem, MB_OK | MB_ICONWARNING);
}
