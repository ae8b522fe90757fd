/*
 * Shows the outcome of a repair and offers two ways on: a new scan, or undoing the repair through
 * the host. The figures and the note are written into its controls from outside by the fixing
 * page; the page itself keeps just the archive path, which decides whether the undo button shows.
 */
#include "app/DlgFixResult.h"

#include "repair/ScanHistory.h"
#include "res/resource.h"
#include "ui/PageHost.h"
#include "ui/PageStyle.h"

CDlgFixResult::CDlgFixResult(IPageHost& host) : CPage(IDD_FIX_RESULT), host(host) { defaultButton = IDC_SCAN_AGAIN; }

bool CDlgFixResult::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    StyleTotal(totalCaption, total, hwnd, IDC_TOTAL_CAPTION, IDC_TOTAL_COUNT);
    SetItemText(IDC_TOTAL_COUNT, L"0");
    SetItemText(IDC_STATUS_TEXT, kScanAgainAdvice);
    StyleSmallButton(scanAgainButton, hwnd, IDC_SCAN_AGAIN, L"Scan Again", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    StyleSmallButton(undoButton, hwnd, IDC_UNDO_REPAIR, L"Undo this repair", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    // Hidden until SetUndoArchive brings a path that is not empty.
    ShowWindow(Item(IDC_UNDO_REPAIR), SW_HIDE);
    return true;
}

void CDlgFixResult::SetUndoArchive(const std::wstring& archivePath) {
    undoArchive = archivePath;
    ShowWindow(Item(IDC_UNDO_REPAIR), archivePath.empty() ? SW_HIDE : SW_SHOWNA);
}

bool CDlgFixResult::OnCommand(int id, int code, HWND control) {
    if (id == IDC_SCAN_AGAIN && code == BN_CLICKED) {
        host.StartScan();
        return true;
    }
    // The rescue page restores it, as its own Restore does, and shows how far it is.
    if (id == IDC_UNDO_REPAIR && code == BN_CLICKED && !undoArchive.empty()) {
        host.UndoRepair(undoArchive);
        return true;
    }
    // An undo click without an archive also ends up here and restores nothing.
    return CPage::OnCommand(id, code, control);
}

void CDlgFixResult::OnShow(bool shown) {
    if (!shown) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    SetItemText(IDC_LAST_SCAN_TEXT, L"Last repair: " + LoadScanHistory(host.IniPath()));
}
