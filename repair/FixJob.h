// The fix thread's work: backup, repair, scan history, then the switch to the
// fix-completed page. Shared by the fixing page and the console front end.
#pragma once

#include <string>

#include "repair/FixView.h"
#include "repair/RepairEngine.h"
#include "scan/ScanDriver.h"

// Makes the backup of everything the repair may delete (RunBackup).
typedef BackupOutcome (*BackupFunction)(const ScanModel& model, IBackupView& view);

const wchar_t kBackupFailedText[] = L"Backup failed. Nothing was changed.";

// The question before a repair from the window: "Delete 12 registry entries?
// A backup is made first and the rescue page can undo it."
std::wstring RepairQuestion(int entries);

// kFixDone: every ticked finding was repaired or already gone. kFixPartly:
// the repair ran, but left findings alone (changed since the scan) or could
// not repair them.
enum FixOutcome { kFixDone, kFixBackupFailed, kFixNotStarted, kFixPartly };

// Holds the data folder's repair lock (RepairLock) from the backup to the
// history; when another repair holds it, nothing is done (kFixNotStarted).
// Without a complete backup nothing is deleted. Either way the history is left
// as it is, the reason is shown as a warning and the results page comes back
// so that the user can try again. Between the backup and the deletions the
// ticked findings are tested again with the checks (RepairGuard).
// Without administrator rights, the ticked machine-wide findings
// (MachinePart.h) are left out of this process's backup and repair; after the
// user's own part, the elevated helper repairs them (one prompt), or, with
// kMachinePartLeft, they are reported as not repaired. The fix-completed
// page's texts then tell both parts.
enum MachinePartMode { kMachinePartByHelper, kMachinePartLeft };
FixOutcome RunFixJob(const ScanModel& model, IFixView& view, const std::wstring& iniPath,
                     BackupFunction backup = RunBackup, const CheckGroups& checks = StandardCheckGroups(),
                     MachinePartMode machinePart = kMachinePartByHelper);
// The whole selection in this process, whatever its rights (the elevated
// helper's and an administrator's repair). An empty iniPath writes no history.
FixOutcome RunFixJobInProcess(const ScanModel& model, IFixView& view, const std::wstring& iniPath,
                              BackupFunction backup = RunBackup, const CheckGroups& checks = StandardCheckGroups());

// "3 entries were already gone. 2 entries were skipped: they changed since
// the scan. 1 entry could not be repaired. 1 key that the repair left empty
// was removed too."; each sentence only when it happened.
std::wstring RepairSummaryText(const RepairCounts& counts);

// The fix-completed page's first line: "Repaired 12 entries, 3 already gone,
// skipped 2. A backup was made first (Backup20100203090507): "Undo this
// repair" puts back what was removed." Already gone is named only when there
// were such; skipped counts the findings left alone and those that could not
// be repaired; an empty archive name says that no backup was needed.
std::wstring FixCompletedText(const RepairCounts& counts, const std::wstring& archiveName);

// The status text after an incomplete backup: the reason, then kBackupFailedText.
std::wstring BackupFailedText(const BackupOutcome& outcome);

// True from the start of a fix thread until its end.
bool FixRunning();
void SetFixRunning(bool running);
