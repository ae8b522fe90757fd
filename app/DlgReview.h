// Page 7, the review: one row per finding with its reason, a box that says
// whether the repair takes it, and the choice to ignore findings for good.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <string>
#include <vector>

#include "scan/FindingSelection.h"
#include "ui/CheckListView.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;
class IPageHost;

// The question before findings are ignored: the highlighted rows (Delete in
// the list) or the ticked ones (the Ignore Selected button), the one
// finding's location by name, or how many.
std::wstring IgnoreQuestion(int count, const std::wstring& onlyLocation, bool highlighted);

class CDlgReview : public CPage {
public:
    CDlgReview(CDEFApp& app, IPageHost& host);

private:
    enum { kProblem, kLocation, kPointsTo, kGroup, kColumns };
    struct Row {
        FindingRef ref;
        std::wstring cells[kColumns];
    };

    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(NMHDR& header) override;
    void OnShow(bool show) override;

    // A virtual list: the control asks for what it shows, so filling it is
    // setting its row count.
    void Fill();
    void GiveItem(NMLVDISPINFOW& info) const;
    void Toggle(int item);
    void ShowSelectedCount();
    void SortBy(int column);
    void TickAll(bool ticked);
    // The highlighted rows when the user pointed at them, else the ticked ones.
    void IgnoreFindings(bool highlighted);
    void FixSelected();
    void ScrollToTop(int wantedTop);
    // The details line: the focused (or first highlighted) finding's whole
    // key, value, data, reason and action, which the columns may cut.
    void ShowDetails();
    // The whole text of the cell under the mouse when its column cuts it:
    // a tip control of the page's own, since not every list view gives
    // tips for its cells. Empty when the cell shows whole.
    std::wstring CutCellText(int item, int column) const;
    // A key or path cell cut in its middle to its column's width.
    std::wstring FittedCell(const std::wstring& text, int column) const;
    void CreateCellTip();
    void OnListMouseMove(POINT at);
    static LRESULT CALLBACK ListHoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR page);
    int DetailsItem() const;
    void OpenInRegistryEditor(int item);
    void SaveReport();
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    // The wide columns (the problem, its key and what it points to) take
    // the width the list gains or gives back, keeping what the user made
    // of them.
    void OnLayout() override;
    // The finding behind a row of the list; nullptr for a row past the end or
    // one whose finding is no longer there.
    ScanResult* FindingOfItem(int item) {
        return item >= 0 && static_cast<size_t>(item) < order.size() ? FindingAt(rows[order[item]].ref) : nullptr;
    }

    CDEFApp& app;
    IPageHost& host;
    CFontStatic title;
    CCheckListView list;
    // The list is painting: the cells it asks for are cut to their columns
    // in the middle, keeping the end of a long key.
    bool listPainting = false;
    CXButton ignoreButton, fixButton;
    std::wstring detailsShown;
    HWND cellTip = nullptr;
    int tipItem = -1, tipColumn = -1;  // the cell the tip is about
    std::wstring tipText;
    std::vector<Row> rows;
    std::vector<int> order;  // the rows shown, in the list's order
    int filledSerial = -1;
    int sortColumn = -1;
    bool sortAscending = true;
};
