/*
 * Lists the backup archives and restores or removes the selected one after a confirmation.
 * app.backupFiles is the data behind the rows: FillList replaces it when the page is shown, and
 * both filling and selecting go through ArchiveIndexOfRow with the entry count. Rows and entries
 * must therefore be added and dropped together.
 */
#include "repair/DlgRescue.h"

#include <commctrl.h>

#include "app/DEFApp.h"
#include "app/PageStyle.h"
#include "repair/BackupFolder.h"
#include "repair/RestoreArchive.h"
#include "res/resource.h"

CDlgRescue::CDlgRescue(CDEFApp& app) : CPage(IDD_RESCUE), app(app) {}

bool CDlgRescue::OnInit() {
    StyleTitle(title, hwnd);
    HWND list = Item(IDC_BACKUP_LIST);
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP,
                                        LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    const wchar_t* columns[2] = {L"Name", L"Date and Time"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 240;
        column.pszText = const_cast<wchar_t*>(columns[c]);
        ListView_InsertColumn(list, c, &column);
    }
    StyleSmallButton(restoreButton, hwnd, IDC_PAGE_BUTTON, L"Restore");
    StyleSmallButton(removeButton, hwnd, IDC_REMOVE_BUTTON, L"Remove");
    return true;
}

bool CDlgRescue::OnCommand(int id, int code, HWND control) {
    if (code == BN_CLICKED && id == IDC_PAGE_BUTTON) {
        RestoreBackup();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_REMOVE_BUTTON) {
        RemoveBackup();
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgRescue::OnShow(bool shown) {
    if (!shown) return;
    FillList();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CDlgRescue::FillList() {
    std::vector<std::wstring> found;
    // A failed search leaves the earlier entries and rows as they were, still matching each other.
    if (!FindBackupArchives(BackupFolderOf(app.programFolder), found)) return;
    app.backupFiles = found;
    HWND list = Item(IDC_BACKUP_LIST);
    ListView_DeleteAllItems(list);
    size_t count = app.backupFiles.size();
    for (size_t row = 0; row < count; ++row) {
        const std::wstring& path = app.backupFiles[ArchiveIndexOfRow(count, row)];
        // Kept in named strings because the list view items take writable pointers, which must
        // stay valid during the calls below.
        std::wstring name = BackupRowName(path), date = BackupRowDate(path);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.pszText = &name[0];
        int at = ListView_InsertItem(list, &item);
        // Uses the index the control gave the new row; a negative one means that nothing was
        // inserted.
        if (at >= 0) ListView_SetItemText(list, at, 1, &date[0]);
    }
}

// Translates the selected row into an index of app.backupFiles. Gives -1 without a selection, or
// for a row beyond the entries, so callers must test before indexing.
int CDlgRescue::SelectedArchive() const {
    int row = ListView_GetNextItem(Item(IDC_BACKUP_LIST), -1, LVNI_SELECTED);
    size_t count = app.backupFiles.size();
    if (row < 0 || static_cast<size_t>(row) >= count) return -1;
    return static_cast<int>(ArchiveIndexOfRow(count, row));
}

void CDlgRescue::RestoreBackup() {
    int index = SelectedArchive();
    if (index < 0) return;
    if (app.ShowMessage(hwnd, L"Would you like to restore now?", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // A copy, so that the message afterwards names the archive that was restored even if the app's
    // list is refilled meanwhile.
    std::wstring archive = app.backupFiles[index];
    RestoreReport report;
    bool done = RestoreArchive(app.programFolder, archive, report) == kRestoreDone;
    app.ShowMessage(hwnd, RestoreMessage(archive, report), done ? MB_OK : MB_OK | MB_ICONWARNING);
}

void CDlgRescue::RemoveBackup() {
    int index = SelectedArchive();
    if (index < 0) return;
    if (app.ShowMessage(hwnd, L"Are you sure to remove this backup file now?\nThis operation is not reversible!",
                        MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The control counts rows and backupFiles counts entries; the two numbers can differ, so the
    // row is fetched separately from index.
    int row = ListView_GetNextItem(Item(IDC_BACKUP_LIST), -1, LVNI_SELECTED);
    // A file that could not be deleted keeps its row, so the list stays true.
    if (!RemoveBackupFile(app.backupFiles[index])) return;
    // Entry and row go together: the next SelectedArchive passes the new entry count to
    // ArchiveIndexOfRow.
    app.backupFiles.erase(app.backupFiles.begin() + index);
    ListView_DeleteItem(Item(IDC_BACKUP_LIST), row);
}
