// Page 7, the review: one row per finding with its reason, a box that says
// whether the repair takes it, and the choice to ignore findings for good.
#pragma once

#include <string>
#include <vector>

#include "scan/FindingSelection.h"
#include "ui/CheckListView.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;
class CDEFDlg;

class CDlgReview : public CPage {
public:
    CDlgReview(CDEFApp& app, CDEFDlg& mainWindow);

    volatile int shown = 0;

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

    // All rows in one batch with redraw off; the item data is the row's index.
    void Fill();
    void ShowSelectedCount();
    void SortBy(int column);
    void TickAll(bool ticked);
    void IgnoreSelected();
    void FixSelected();
    void ScrollToTop(int wantedTop);
    int RowOfItem(int item) const;
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM page);

    CDEFApp& app;
    CDEFDlg& mainWindow;
    CFontStatic title;
    CCheckListView list;
    CXButton selectAllButton, selectNoneButton, ignoreButton, fixButton;
    std::vector<Row> rows;
    int filledSerial = -1;
    int sortColumn = -1;
    bool sortAscending = true;
    bool filling = false;
};
