// The backup before a repair: every key named by a finding is exported and
// the export and the shortcut copies are zipped into Backup\Backup<stamp>.zip,
// or Backup<stamp>_2.zip and so on when that name is taken: an archive is
// never replaced. A backup that fails removes every file it made.
#pragma once

#include <windows.h>

#include <string>

struct ScanModel;

// Where the backup reports what it is doing; the fixing page shows the texts.
class IBackupView {
public:
    virtual ~IBackupView() {}
    virtual void SetStatus(const std::wstring& text) = 0;
};

struct BackupOutcome {
    // Nothing was found, so nothing needed saving.
    bool nothingToSave = false;
    // Everything that the repair may delete is in the archive. Keys that are
    // gone (or cannot be opened) at backup time need no saving and do not
    // count against it. The repair must delete nothing when this is false.
    bool complete = false;
    std::wstring stamp;
    std::wstring archivePath;  // the archive made; empty when none was (nothing to save, or failed)
    int keysListed = 0;
    int keysExported = 0;
    int keysSkipped = 0;
    std::wstring problem;  // what made the backup incomplete
};

// Reads the model's result lists (the outcome holds the stamp) and reports
// through the view "Creating backup..." and, once the backup is
// complete, "Finished backup." ("Nothing to back up." alone when nothing was
// found); a failed backup's problem is left to the caller to report.
BackupOutcome RunBackup(const ScanModel& model, IBackupView& view);
// The same at a given local time (names the files).
BackupOutcome RunBackupAt(const ScanModel& model, IBackupView& view, const SYSTEMTIME& localTime);
