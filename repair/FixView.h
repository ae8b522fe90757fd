// What the repair may do to the user interface. The fixing page implements it
// with window messages served by RunFix's dispatch loop; the console front end
// and the tests implement it directly.
#pragma once

#include <string>

#include "repair/Backup.h"
#include "repair/RepairCounts.h"

// SetStatus (from IBackupView) writes the fixing page's status label; each
// text replaces the previous one.
class IFixView : public IBackupView {
public:
    // The fix-completed page's count label.
    virtual void SetFixedCount(const std::wstring& text) = 0;
    // Where the window goes once the repair is over: back to the results
    // (nothing was deleted) or on to the fix-completed page.
    enum FixEndPage { kBackToResults, kFixCompleted };
    virtual void ShowPage(FixEndPage page) = 0;
    // A message box with the warning icon and an OK button.
    virtual void ShowWarning(const std::wstring& text) = 0;
    // Ends the fixing page's dialog with IDOK once the repair is over.
    virtual void EndFixingPage() = 0;
    // What the repair left alone and why (RepairSummaryText); empty when it
    // repaired every ticked finding. Comes just before SetFixedCount.
    virtual void SetRepairNote(const std::wstring& /*text*/) {}
    // How far the deletions are: done of total ticked registry findings.
    // Called with 0 before the first and after each one.
    virtual void SetProgress(int /*done*/, int /*total*/) {}
    // What the repair did and the archive that can undo it (empty when none
    // was made: nothing needed saving). Comes just before SetRepairNote.
    virtual void SetFixSummary(const RepairCounts& /*counts*/, const std::wstring& /*archivePath*/) {}
    // True once the front end is going away: the repair deletes nothing more
    // after the deletion under way (everything deleted is in the backup,
    // made whole before the first deletion) and ends.
    virtual bool StopRequested() { return false; }
};
