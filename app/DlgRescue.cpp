/*
 * Lists the backup archives and restores or removes the selected one. FillList gathers the user's
 * archives and the machine's into the model's backupFiles, and the list's rows map to that vector
 * through ArchiveIndexOfRow, so both have to change together. A restore runs on a thread of its
 * own while the window goes on serving messages; its progress is stored and shown by a timer.
 * Without administrator rights, the machine's archives are listed and restored through a helper
 * instead. The list is filled when the page is shown, which has to come before an archive can be
 * found by its path.
 */
#include "app/DlgRescue.h"

#include <commctrl.h>

#include <functional>

#include "base/JoinableThread.h"
#include "repair/BackupFolder.h"
#include "repair/DataFolders.h"
#include "repair/FixJob.h"
#include "repair/MachinePart.h"
#include "repair/ProcessElevation.h"
#include "repair/RestoreArchive.h"
#include "res/resource.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"
#include "ui/AccessibleName.h"
#include "ui/DpiScale.h"
#include "ui/PageHost.h"
#include "ui/PageStyle.h"
#include "ui/ProgressStep.h"

namespace {
const UINT_PTR kProgressTimer = 1;
const UINT kProgressIntervalMs = 50;
const wchar_t kNoBackupsText[] = L"There are no backups yet.\nVeltrane makes one before every repair.";
// The longest date text a row can show, for the column's width.
const wchar_t kWidestDate[] = L"September 30, 2010 (23:59:59)";
const wchar_t kChooseText[] = L"Select a backup to see what it holds.";
const wchar_t kMachineMark[] = L" (machine)";

bool IsMachineArchive(const std::wstring& path) {
    // An archive counts as the machine's when its path starts with the machine's backup folder,
    // whatever the case of the letters. The second condition answers false when there is no such
    // folder.
    const std::wstring folder = BackupFolderOf(MachineDataFolder());
    return !MachineDataFolder().empty() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

// Runs the work on its own thread, serving the window's messages meanwhile:
// the helper's prompt and its work may take a while.
void RunServingMessages(const std::function<void()>& work) {
    JoinableThread worker;
    // If no thread can be started the work runs right here, without serving messages. Either way
    // it has ended when this returns, so the callers' lambdas may hold their locals by reference.
    if (!worker.Start(work)) {
        work();
        return;
    }
    worker.JoinServingMessages();
}

// The folder whose restore folder and lock a restore of the archive uses.
std::wstring FolderOf(const std::wstring& archive, const std::wstring& dataFolder) {
    return IsMachineArchive(archive) ? MachineDataFolder() : dataFolder;
}

// What the restore thread is given and gives back.
struct RestoreJob {
    std::wstring dataFolder, archive;
    IRestoreProgress* progress;
    // The thread writes its report here, and RunRestore copies it out after the join.
    RestoreReport report;
    // Null on a first attempt; otherwise the keys the user agreed to for an unsealed archive.
    const std::vector<std::wstring>* agreedKeys;
};
}  // namespace

std::wstring RestoreQuestion(const std::wstring& archivePath) {
    return L"Restore the backup " + BackupRowName(archivePath) + L" of " + BackupRowDate(archivePath) +
           L"?\nThe registry entries it holds are written back.";
}

CDlgRescue::CDlgRescue(IPageHost& host) : CPage(IDD_RESCUE), host(host) {}

bool CDlgRescue::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    HWND list = Item(IDC_BACKUP_LIST);
    NameControl(list, L"Backups");
    NameControl(Item(IDC_RESTORE_PROGRESS), L"Restore progress");
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP,
                                        LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    const wchar_t* columns[2] = {L"Name", L"Date and Time"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // A provisional width: SizeColumns sets the real ones once both columns exist.
        column.cx = 100;
        column.pszText = const_cast<wchar_t*>(columns[c]);
        ListView_InsertColumn(list, c, &column);
    }
    SizeColumns();
    // The empty-list text lies over the list, which must not paint over it.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetWindowPos(Item(IDC_BACKUP_EMPTY), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetItemText(IDC_BACKUP_EMPTY, kNoBackupsText);
    StyleSmallButton(restoreButton, hwnd, IDC_PAGE_BUTTON, L"Restore", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    StyleSmallButton(removeButton, hwnd, IDC_REMOVE_BUTTON, L"Remove", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    StyleSmallButton(machineButton, hwnd, IDC_MACHINE_BACKUPS, L"Machine's", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
    machineButton.SetTooltip(L"Show the machine's backups (asks for administrator rights)");
    NameControl(Item(IDC_MACHINE_BACKUPS), L"Show the machine's backups");
    // With the rights the machine's archives are in the list already.
    machineButton.SetElevationRequired(true);
    if (ProcessIsElevated()) ShowWindow(Item(IDC_MACHINE_BACKUPS), SW_HIDE);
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
    if (code == BN_CLICKED && id == IDC_MACHINE_BACKUPS) {
        ShowMachineBackups();
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgRescue::OnShow(bool shown) {
    if (!shown) return;
    FillList();
    ShowEmptyText();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void CDlgRescue::FillList() {
    std::vector<std::wstring> found, machine;
    bool any = FindBackupArchives(BackupFolderOf(host.Model().dataFolder), found);
    if (ProcessIsElevated() && !MachineDataFolder().empty() &&
        FindBackupArchives(BackupFolderOf(MachineDataFolder()), machine))
        any = true;
    else
        machine = machineArchives;
    if (!any && machine.empty()) return;
    found.insert(found.end(), machine.begin(), machine.end());
    SortBackupArchives(found);
    host.Model().backupFiles = found;
    HWND list = Item(IDC_BACKUP_LIST);
    ListView_DeleteAllItems(list);
    size_t count = host.Model().backupFiles.size();
    for (size_t row = 0; row < count; ++row) {
        // The row is turned into an index of the sorted vector here, as SelectedArchive and the
        // tooltips do, so that a row stands for the same archive everywhere.
        const std::wstring& path = host.Model().backupFiles[ArchiveIndexOfRow(count, row)];
        std::wstring name = BackupRowName(path) + (IsMachineArchive(path) ? kMachineMark : L""),
                     date = BackupRowDate(path);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        // The structure wants a writable pointer, hence the local strings; the list view keeps its
        // own copy of the text.
        item.pszText = &name[0];
        int at = ListView_InsertItem(list, &item);
        if (at >= 0) ListView_SetItemText(list, at, 1, &date[0]);
    }
    // Refilling the list drops the selection, so the details have to be written anew.
    ShowDetails();
}

const BackupSummary& CDlgRescue::SummaryOf(const std::wstring& archivePath) {
    auto found = summaries.find(archivePath);
    if (found != summaries.end()) return found->second;
    BackupSummary summary;
    // The result is kept whether or not the read succeeded. Each path is thus read once, and
    // moving through the list or hovering over a row does not open the archive again.
    ReadBackupSummary(archivePath, summary);
    return summaries[archivePath] = summary;
}

bool CDlgRescue::OnNotify(NMHDR& header) {
    if (header.idFrom != IDC_BACKUP_LIST) return false;
    if (header.code == LVN_ITEMCHANGED) ShowDetails();
    if (header.code == LVN_GETINFOTIPW) {
        NMLVGETINFOTIPW& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
        size_t count = host.Model().backupFiles.size();
        // The row may lie outside the model, and the control lends a buffer of cchTextMax
        // characters: lstrcpynW cuts a longer text to fit and ends it with a terminator.
        if (tip.iItem < 0 || static_cast<size_t>(tip.iItem) >= count || !tip.pszText || tip.cchTextMax <= 0)
            return false;
        const std::wstring& path = host.Model().backupFiles[ArchiveIndexOfRow(count, tip.iItem)];
        lstrcpynW(tip.pszText, BackupDetailsText(path, SummaryOf(path)).c_str(), tip.cchTextMax);
    }
    return false;
}

void CDlgRescue::ShowDetails() {
    int index = SelectedArchive();
    std::wstring text;
    // Checked first, so that an archive this process may not read is not opened for its summary.
    // With nothing selected the text asks for a choice, and with no backups at all it is blank.
    if (index >= 0 && IsMachineArchive(host.Model().backupFiles[index]) && !ProcessIsElevated())
        text = L"A backup of the machine's keys: administrators alone may read it, and Restore asks for the rights.";
    else if (index >= 0)
        text = BackupDetailsText(host.Model().backupFiles[index], SummaryOf(host.Model().backupFiles[index]));
    else if (!host.Model().backupFiles.empty())
        text = kChooseText;
    SetItemText(IDC_BACKUP_DETAILS, text);
}

void CDlgRescue::SizeColumns() {
    // Both columns fit the list beside a vertical scroll bar, so that no
    // horizontal one is needed; the date gets the room its longest text needs.
    HWND list = Item(IDC_BACKUP_LIST);
    RECT client = {};
    GetClientRect(list, &client);
    CDpiScale scale = CDpiScale::ForWindow(list);
    int room = client.right - scale.SystemMetric(SM_CXVSCROLL);
    int date = ListView_GetStringWidth(list, kWidestDate) + scale.Pixels(16);
    // The date column takes at most three fifths, so the name keeps the rest. With a room of 300
    // and a date needing 196, the limit is 180 and the name gets 120; with a room of 400 the limit
    // is 240, so the date keeps its 196 and the name gets 204.
    if (date > room * 3 / 5) date = room * 3 / 5;
    ListView_SetColumnWidth(list, 0, room - date);
    ListView_SetColumnWidth(list, 1, date);
}

void CDlgRescue::ShowEmptyText() {
    HWND list = Item(IDC_BACKUP_LIST);
    bool empty = ListView_GetItemCount(list) == 0;
    // An empty list's grid would run through the text.
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_GRIDLINES, empty ? 0 : LVS_EX_GRIDLINES);
    ShowWindow(Item(IDC_BACKUP_EMPTY), empty ? SW_SHOWNA : SW_HIDE);
    // Nothing to restore or remove: the buttons say so by being disabled.
    HWND focus = GetFocus();
    for (int id : {IDC_PAGE_BUTTON, IDC_REMOVE_BUTTON}) EnableWindow(Item(id), !empty);
    if (empty && (focus == Item(IDC_PAGE_BUTTON) || focus == Item(IDC_REMOVE_BUTTON))) SetFocus(list);
}

void CDlgRescue::ForgetArchive(int index, int row) {
    // The index belongs to the model and the row to the list. Both entries go together, because
    // the mapping between them depends on the count.
    host.Model().backupFiles.erase(host.Model().backupFiles.begin() + index);
    ListView_DeleteItem(Item(IDC_BACKUP_LIST), row);
    ShowEmptyText();
    ShowDetails();
}

int CDlgRescue::SelectedOrSay(const wchar_t* button) {
    int index = SelectedArchive();
    // Returns the index into backupFiles, or -1 after telling the user why there is nothing to act
    // on, so callers just return on a negative value.
    if (index >= 0) return index;
    std::wstring text = ListView_GetItemCount(Item(IDC_BACKUP_LIST)) == 0
                            ? std::wstring(L"There are no backups yet.")
                            : std::wstring(L"Select a backup in the list first, then press ") + button + L".";
    host.ShowMessage(hwnd, text, MB_OK | MB_ICONINFORMATION);
    return -1;
}

int CDlgRescue::SelectedArchive() const {
    int row = ListView_GetNextItem(Item(IDC_BACKUP_LIST), -1, LVNI_SELECTED);
    size_t count = host.Model().backupFiles.size();
    // Guards the mapping against no selection, where the row is -1, and against a row beyond the
    // model's end.
    if (row < 0 || static_cast<size_t>(row) >= count) return -1;
    return static_cast<int>(ArchiveIndexOfRow(count, row));
}

void CDlgRescue::RestoreBackup() {
    int index = SelectedOrSay(L"Restore");
    if (index < 0) return;
    // A copy, because messages are served during the restore and the entry may be erased from the
    // model at the end.
    std::wstring archive = host.Model().backupFiles[index];
    // It writes the registry back: the question names the backup, and No is the default.
    if (host.ShowMessage(hwnd, RestoreQuestion(archive), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    // The helper path shows its own result message, so nothing more is said here.
    if (IsMachineArchive(archive) && !ProcessIsElevated()) {
        RestoreThroughHelper(archive);
        return;
    }
    RestoreReport report;
    // The first attempt passes no agreed keys; an unsealed archive then comes back with the list
    // of them in the report.
    RestoreOutcome outcome = RunRestore(archive, report, nullptr);
    if (outcome == kRestoreUnsealed) {
        // Nothing was written: the user is told what the archive holds, and
        // only a Yes (not the default) restores it, below those keys alone.
        std::wstring question = UnsealedArchiveText(archive, report) +
                                L"\n\nRestore it only if you know where it came from. Restore these keys now?";
        if (host.ShowMessage(hwnd, question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
        // Copied out of the report, because the second attempt writes its own result over that
        // report.
        std::vector<std::wstring> agreed = report.unsealedKeys;
        outcome = RunRestore(archive, report, &agreed);
    }
    bool done = outcome == kRestoreDone;
    host.ShowMessage(hwnd, RestoreMessage(archive, report), done ? MB_OK : MB_OK | MB_ICONWARNING);
    // An archive deleted meanwhile leaves the list, so the list stays true.
    if (outcome == kRestoreArchiveMissing)
        ForgetArchive(index, ListView_GetNextItem(Item(IDC_BACKUP_LIST), -1, LVNI_SELECTED));
}

void CDlgRescue::RemoveBackup() {
    int index = SelectedOrSay(L"Remove");
    if (index < 0) return;
    const std::wstring& archive = host.Model().backupFiles[index];
    if (IsMachineArchive(archive) && !ProcessIsElevated()) {
        host.ShowMessage(hwnd, L"The machine's backups are removed by an administrator.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Irreversible: No is the default answer, and the question names the archive.
    std::wstring question = L"Remove the backup " + BackupRowName(archive) + L" of " + BackupRowDate(archive) +
                            L"?\nA removed backup cannot be restored.";
    if (host.ShowMessage(hwnd, question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    // Taken after the answer, so it is the row selected when the file is about to be deleted.
    int row = ListView_GetNextItem(Item(IDC_BACKUP_LIST), -1, LVNI_SELECTED);
    // A file that could not be deleted keeps its row, so the list stays true;
    // one that is gone already leaves it.
    if (!RemoveBackupFile(host.Model().backupFiles[index]) &&
        GetFileAttributesW(host.Model().backupFiles[index].c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
    ForgetArchive(index, row);
}

void CDlgRescue::RestoreArchiveFile(const std::wstring& archivePath) {
    HWND list = Item(IDC_BACKUP_LIST);
    size_t count = host.Model().backupFiles.size();
    for (size_t index = 0; index < count; ++index) {
        // Windows file names ignore case, so the paths are compared that way.
        if (_wcsicmp(host.Model().backupFiles[index].c_str(), archivePath.c_str()) != 0) continue;
        // The same function serves here to get from index to row, which holds as long as the
        // mapping is its own inverse.
        int row = static_cast<int>(ArchiveIndexOfRow(count, index));
        // An item of -1 means all rows: the old selection is cleared first, because RestoreBackup
        // acts on the first selected row.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, row, FALSE);
        RestoreBackup();
        return;
    }
    RestoreReport report;
    // The archive is not in the list, so no restore is tried: the report is filled by hand to get
    // the same message as for an archive that has vanished.
    report.outcome = kRestoreArchiveMissing;
    host.ShowMessage(hwnd, RestoreMessage(archivePath, report), MB_OK | MB_ICONWARNING);
}

RestoreOutcome CDlgRescue::RunRestore(const std::wstring& archive, RestoreReport& report,
                                      const std::vector<std::wstring>* agreedKeys) {
    RestoreJob job{FolderOf(archive, host.Model().dataFolder), archive, this, RestoreReport(), agreedKeys};
    HWND bar = Item(IDC_RESTORE_PROGRESS), list = Item(IDC_BACKUP_LIST);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    ShowWindow(bar, SW_SHOWNA);
    SetItemText(IDC_BACKUP_DETAILS, L"Restoring " + BackupRowName(archive) + L"...");
    // The wait below dispatches messages, so a click could otherwise start a second restore or
    // removal inside this one.
    EnableWindow(Item(IDC_PAGE_BUTTON), FALSE);
    EnableWindow(Item(IDC_REMOVE_BUTTON), FALSE);
    EnableWindow(list, FALSE);
    // Navigation and closing wait, as during a repair.
    SetFixRunning(true);
    lastProgress = 0;
    progressDone = 0;
    // A total of 0 keeps ShowProgress from writing anything until the thread has reported.
    progressTotal = 0;
    SetTimer(hwnd, kProgressTimer, kProgressIntervalMs, nullptr);
    {
        // The restore thread never waits for the window: it stores its
        // progress, which the timer shows while this waits serving messages.
        JoinableThread restore;
        if (restore.Start(
                [&job] { RestoreArchive(job.dataFolder, job.archive, job.report, job.progress, job.agreedKeys); })) {
            restore.JoinServingMessages();
        } else {
            // No thread could be started, so the restore runs on the window thread. Timer messages
            // are not served meanwhile, so no progress is asked for.
            RestoreArchive(job.dataFolder, job.archive, job.report, nullptr, agreedKeys);
        }
    }
    KillTimer(hwnd, kProgressTimer);
    // Shows what was stored after the last timer tick, such as the final count.
    ShowProgress();
    SetFixRunning(false);
    // Enabled before ShowEmptyText, which may hand the focus to the list.
    EnableWindow(list, TRUE);
    // The buttons come back only where there is a backup to act on.
    ShowEmptyText();
    ShowWindow(bar, SW_HIDE);
    // Replaces the "Restoring" text with the details of the selected backup.
    ShowDetails();
    report = job.report;
    return report.outcome;
}

void CDlgRescue::RestoreProgress(unsigned long done, unsigned long total) {
    // Called on the restore thread: it stores the two numbers and touches no window, so the
    // restore isn't held up by the page.
    progressDone = done;
    progressTotal = total;
}

void CDlgRescue::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) ShowProgress();
}

void CDlgRescue::ShowProgress() {
    const unsigned long done = progressDone, total = progressTotal;
    if (total == 0) return;
    // When the step helper answers false the text is left as it is. Otherwise 4 of 20 reads
    // "Restoring: 4 of 20 keys", and a total of 1 gets "key".
    if (!ShowProgressStep(GetDlgItem(hwnd, IDC_RESTORE_PROGRESS), done, total, lastProgress)) return;
    std::wstring text =
        L"Restoring: " + std::to_wstring(done) + L" of " + std::to_wstring(total) + (total == 1 ? L" key" : L" keys");
    SetDlgItemTextW(hwnd, IDC_BACKUP_DETAILS, text.c_str());
}

void CDlgRescue::ShowMachineBackups() {
    std::vector<std::wstring> names;
    std::wstring problem;
    DWORD launch = ERROR_SUCCESS;
    RunServingMessages([&] { launch = ListMachineBackupsThroughHelper(names, problem); });
    // Two ways to fail: the helper did not start, or it ran and reported a problem. Either one
    // leaves the archives listed before untouched.
    if (launch != ERROR_SUCCESS || !problem.empty()) {
        std::wstring text = launch != ERROR_SUCCESS ? HelperLaunchText(launch) : problem;
        host.ShowMessage(hwnd, L"The machine's backups were not listed: " + text + L".", MB_OK | MB_ICONWARNING);
        return;
    }
    machineArchives.clear();
    // The helper gives bare file names. With the machine's folder put in front they become paths
    // that IsMachineArchive recognises, which gives them their mark and sends their restore
    // through the helper.
    for (const std::wstring& name : names) machineArchives.push_back(BackupFolderOf(MachineDataFolder()) + name);
    FillList();
    ShowEmptyText();
    if (names.empty()) host.ShowMessage(hwnd, L"The machine has no backups.", MB_OK | MB_ICONINFORMATION);
}

bool CDlgRescue::RestoreThroughHelper(const std::wstring& archive) {
    std::wstring message;
    DWORD launch = ERROR_SUCCESS;
    SetItemText(IDC_BACKUP_DETAILS, L"Restoring " + BackupRowName(archive) + L" with administrator rights...");
    SetFixRunning(true);
    // The outcome that stands unless the helper's answer replaces it.
    RestoreOutcome outcome = kRestoreRefused;
    // The helper is given the file name without its folder: "C:\x\b.dat" becomes "b.dat". Without
    // a backslash, rfind gives npos, which plus 1 wraps to 0 and keeps the whole text.
    const std::wstring name = archive.substr(archive.rfind(L'\\') + 1);
    RunServingMessages([&] { outcome = RestoreMachineBackupThroughHelper(name, message, launch); });
    SetFixRunning(false);
    ShowDetails();
    host.ShowMessage(hwnd, message, outcome == kRestoreDone ? MB_OK : MB_OK | MB_ICONWARNING);
    return outcome == kRestoreDone;
}
