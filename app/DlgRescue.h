// Page 5, the rescue center: the backup archives, restored or removed. An
// archive found missing leaves the list.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "repair/BackupSummary.h"
#include "repair/RestoreArchive.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class IPageHost;

// The question before a restore: the backup's name and date, No the default.
std::wstring RestoreQuestion(const std::wstring& archivePath);

// The restore runs on a thread of its own while the page keeps answering
// and shows how far it is; navigation waits for its end, as for a repair.
class CDlgRescue : public CPage, private IRestoreProgress {
public:
    explicit CDlgRescue(IPageHost& host);

    void RestoreBackup();
    void RemoveBackup();
    // Selects the archive's row and restores it as Restore does (the
    // fix-completed page's "Undo this repair"); an archive no longer listed
    // is reported missing.
    void RestoreArchiveFile(const std::wstring& archivePath);

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool shown) override;
    void FillList();
    // The backupFiles entry of the selected row, or -1.
    int SelectedArchive() const;
    // As SelectedArchive, but without a selection it tells the user what to do.
    int SelectedOrSay(const wchar_t* button);
    void SizeColumns();
    // The "no backups" text shows while the list is empty.
    void ShowEmptyText();
    // Drops the entry and its row.
    void ForgetArchive(int index, int row);
    bool OnNotify(NMHDR& header) override;
    // The details line: what the selected archive holds.
    void ShowDetails();
    const BackupSummary& SummaryOf(const std::wstring& archivePath);
    // Runs RestoreArchive on its own thread, serving the window's messages
    // until it ends, with the progress bar shown and the buttons disabled.
    // agreedKeys: what the user agreed to for an archive without seal (or nullptr).
    RestoreOutcome RunRestore(const std::wstring& archive, RestoreReport& report,
                              const std::vector<std::wstring>* agreedKeys);
    // On the restore's thread: only stored, for the page's timer (OnTimer).
    void RestoreProgress(unsigned long done, unsigned long total) override;
    // Without administrator rights the machine's archives are named by the
    // helper (one prompt) and restored by it; with them they are listed too.
    void ShowMachineBackups();
    bool RestoreThroughHelper(const std::wstring& archive);
    void OnTimer(UINT_PTR id) override;
    void ShowProgress();

    IPageHost& host;
    CFontStatic title;
    CXButton restoreButton, removeButton, machineButton;
    std::vector<std::wstring> machineArchives;  // named by the helper
    // Read once per archive and program run: the list shows at once again.
    std::map<std::wstring, BackupSummary> summaries;
    ULONGLONG lastProgress = 0;
    std::atomic<unsigned long> progressDone{0}, progressTotal{0};
};
