// The fix thread's work: backup, repair, scan history, then the switch to the
// fix-completed page. Shared by the fixing page and the console front end.
#pragma once

#include <string>

#include "repair/FixView.h"

// Makes the backup of everything the repair may delete (RunBackup).
typedef BackupOutcome (*BackupFunction)(IBackupView& view);

const wchar_t kBackupFailedText[] = L"Backup failed. Nothing was changed.";

enum FixOutcome { kFixDone, kFixBackupFailed, kFixNotStarted };

// Holds the program folder's repair lock (RepairLock) from the backup to the
// history; when another repair holds it, nothing is done (kFixNotStarted).
// Without a complete backup nothing is deleted. Either way the history is left
// as it is, the reason is shown as a warning and the results page comes back
// so that the user can try again.
FixOutcome RunFixJob(IFixView& view, const std::wstring& iniPath, BackupFunction backup = RunBackup);

// The status text after an incomplete backup: the reason, then kBackupFailedText.
std::wstring BackupFailedText(const BackupOutcome& outcome);

// True from the start of a fix thread until its end.
bool FixRunning();
void SetFixRunning(bool running);
