/*
 * Carries a repair from the backup to the texts of the closing page, reporting each stage through
 * the view. RunFixJob picks between one pass in this process and a split run, in which the user's
 * part goes through the same in-process pass and the machine-wide part goes to a helper. The
 * in-process pass keeps a fixed order of lock, backup, retest, deletion and history, and a failed
 * lock or backup ends it before the first deletion. The split run hides the first part's ending
 * from the real view, then reports the summed counts once.
 */
#include "repair/FixJob.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "repair/MachinePart.h"
#include "repair/ProcessElevation.h"
#include "repair/RepairEngine.h"
#include "repair/RepairGuard.h"
#include "repair/RepairLock.h"
#include "repair/ScanHistory.h"
#include "scan/ScanResult.h"

namespace {

// Atomic, since the flag is set and read without a lock and may be asked for from another thread
// than the repair's.
std::atomic<bool> fixRunning{false};

}  // namespace

bool FixRunning() { return fixRunning; }

void SetFixRunning(bool running) { fixRunning = running; }

std::wstring RepairQuestion(int entries) {
    return L"Delete " + std::to_wstring(entries) + (entries == 1 ? L" registry entry?" : L" registry entries?") +
           L" A backup is made first and the rescue page can undo it.";
}

std::wstring BackupFailedText(const BackupOutcome& outcome) {
    return outcome.problem.empty() ? kBackupFailedText : outcome.problem + L"\r\n" + kBackupFailedText;
}

namespace {

// The shared way out when the lock or the backup fails. The target page is named before the fixing
// page is ended, the same order as after a completed repair.
FixOutcome Refuse(IFixView& view, const std::wstring& text, FixOutcome outcome) {
    view.SetStatus(text);
    view.ShowWarning(text);
    view.ShowPage(IFixView::kBackToResults);
    view.EndFixingPage();
    return outcome;
}

}  // namespace

std::wstring FixCompletedText(const RepairCounts& counts, const std::wstring& archiveName) {
    std::wstring text = L"Repaired " + std::to_wstring(counts.fixed) + (counts.fixed == 1 ? L" entry" : L" entries");
    if (counts.alreadyGone > 0) text += L", " + std::to_wstring(counts.alreadyGone) + L" already gone";
    // Skipped and failed are told as one number: fixed 12, already gone 3, skipped 1 and failed 1
    // give "Repaired 12 entries, 3 already gone, skipped 2."
    text += L", skipped " + std::to_wstring(counts.skipped + counts.failed) + L".";
    if (archiveName.empty()) return text + L" Nothing needed a backup.";
    return text + L" A backup was made first (" + archiveName + L"): \"Undo this repair\" puts back what was removed.";
}

namespace {

// "N entries " + plural, or "1 entry " + singular.
std::wstring CountSentence(int count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + (count == 1 ? one : many);
}

}  // namespace

std::wstring RepairSummaryText(const RepairCounts& counts) {
    std::vector<std::wstring> sentences;
    if (counts.alreadyGone > 0)
        sentences.push_back(
            CountSentence(counts.alreadyGone, L" entry was already gone.", L" entries were already gone."));
    if (counts.skipped > 0)
        sentences.push_back(CountSentence(counts.skipped, L" entry was skipped: it changed since the scan.",
                                          L" entries were skipped: they changed since the scan."));
    if (counts.failed > 0)
        sentences.push_back(
            CountSentence(counts.failed, L" entry could not be repaired.", L" entries could not be repaired."));
    if (counts.emptiedKeys > 0)
        sentences.push_back(CountSentence(counts.emptiedKeys, L" key that the repair left empty was removed too.",
                                          L" keys that the repair left empty were removed too."));
    // Joins the sentences with single spaces; when all four counts are zero the text stays empty,
    // which the view takes as nothing left to explain.
    std::wstring text;
    for (const std::wstring& sentence : sentences) text += (text.empty() ? L"" : L" ") + sentence;
    return text;
}

FixOutcome RunFixJobInProcess(const ScanModel& model, IFixView& view, const std::wstring& iniPath,
                              BackupFunction backup, const CheckGroups& checks) {
    // A local object, so the lock lasts until this function returns, whichever way it does.
    RepairLock lock(model.dataFolder);
    if (!lock.Held()) return Refuse(view, lock.RefusalText(), kFixNotStarted);
    // The backup reports its start and a complete end itself; its failure is told here.
    BackupOutcome outcome = backup(model, view);
    if (!outcome.complete) return Refuse(view, BackupFailedText(outcome), kFixBackupFailed);
    // Stopped before the first deletion: the backup is whole and nothing changed.
    if (view.StopRequested()) return kFixNotStarted;
    // What is healthy now, or no longer what the archive holds, is left alone.
    view.SetStatus(L"Checking the findings again...");
    // The guard needs both the retest and the archive's contents before RepairFindings consults
    // it; neither step may move below the deletions.
    RepairGuard guard;
    guard.RetestFindings(model, checks);
    guard.LoadArchive(outcome.archivePath);
    view.SetStatus(L"Start clear...");
    RepairCounts counts = RepairFindings(model, view, &guard);
    view.SetStatus(L"Finished clear.");
    // The history takes the backup's stamp and counts.cleaned, not the fixed count shown on the
    // page. A failed write only warns, because the deletions have already happened and their
    // result must still be reported.
    if (!iniPath.empty() && !WriteScanHistory(iniPath, model, outcome.stamp, counts.cleaned)) {
        view.SetStatus(SettingsNotSavedText(iniPath));
        view.ShowWarning(SettingsNotSavedText(iniPath));
    }
    // IFixView promises its implementers this order: summary, note, count. The page switch and the
    // end of the dialog follow, once the texts are in place.
    view.SetFixSummary(counts, outcome.archivePath);
    view.SetRepairNote(RepairSummaryText(counts));
    // Room for the longest 32-bit number, 11 characters with its sign, and the terminator.
    wchar_t count[16];
    wsprintfW(count, L"%d", counts.fixed);
    view.SetFixedCount(count);
    view.ShowPage(IFixView::kFixCompleted);
    view.EndFixingPage();
    // Findings already gone are done with: only what stays in the registry is partly.
    return counts.skipped + counts.failed > 0 ? kFixPartly : kFixDone;
}

namespace {

// Passes the user's part's texts on, and keeps its ending for the end of both parts.
class UserPartView : public IFixView {
public:
    explicit UserPartView(IFixView& view) : view(view) {}
    void SetStatus(const std::wstring& text) override { view.SetStatus(text); }
    void SetProgress(int done, int total) override { view.SetProgress(done, total); }
    void ShowWarning(const std::wstring& text) override { view.ShowWarning(text); }
    // This and the overrides below do nothing on purpose: passed on, they would show the user's
    // part as the whole result and close the fixing page before the helper had its turn.
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void EndFixingPage() override {}
    void SetRepairNote(const std::wstring&) override {}
    void SetFixSummary(const RepairCounts& done, const std::wstring& archive) override {
        counts = done;
        archivePath = archive;
    }

    // Filled by SetFixSummary, which a refused or stopped run never reaches; RunSplitFixJob reads
    // them only after a run that got to its end.
    RepairCounts counts;
    std::wstring archivePath;

private:
    IFixView& view;
};

FixOutcome RunSplitFixJob(const ScanModel& model, IFixView& view, const std::wstring& iniPath, BackupFunction backup,
                          const CheckGroups& checks, MachinePartMode machinePart) {
    // Counted on the full model, before the copy below loses these ticks.
    const int machineTicked = CountMachineWideTicked(model);
    // A copy, because the helper's part still needs the machine-wide ticks in model.
    ScanModel userPart = model;
    for (const ResultListInfo& info : AllResultLists())
        for (ScanResult& finding : userPart.*info.list)
            if (IsMachineWideFinding(finding)) finding.ticked = false;
    UserPartView userView(view);
    FixOutcome outcome = RunFixJobInProcess(userPart, userView, iniPath, backup, checks);
    // A refusal has already shown its warning through userView, but its page change was swallowed
    // there, so it is made here. The helper is not asked when the user's own part did not run.
    if (outcome == kFixBackupFailed || outcome == kFixNotStarted) {
        view.ShowPage(IFixView::kBackToResults);
        view.EndFixingPage();
        return outcome;
    }
    MachinePartOutcome machine;
    // Stands for a helper that was not asked; with kMachinePartLeft it stays and reaches
    // MachinePartText.
    machine.launch = ERROR_ELEVATION_REQUIRED;
    if (machinePart == kMachinePartByHelper) {
        view.SetStatus(L"Asking for administrator rights to repair " + std::to_wstring(machineTicked) +
                       (machineTicked == 1 ? L" machine-wide entry..." : L" machine-wide entries..."));
        machine = RepairMachinePart(model);
        for (const std::wstring& status : machine.statuses) view.SetStatus(status);
    }
    // With 5 user entries fixed and 3 machine-wide ones refused at the prompt, the sum is fixed 5
    // and failed 3, so the outcome is kFixPartly.
    RepairCounts counts = userView.counts;
    if (machine.Ran()) {
        counts.fixed += machine.counts.fixed;
        counts.alreadyGone += machine.counts.alreadyGone;
        counts.skipped += machine.counts.skipped;
        counts.failed += machine.counts.failed;
        counts.emptiedKeys += machine.counts.emptiedKeys;
    } else {
        // Not asked or not repaired: every machine-wide entry is still there.
        counts.failed += machineTicked;
    }
    view.SetFixSummary(counts, userView.archivePath);
    // Made from the user's counts alone: MachinePartText tells the other part, and the summed
    // counts would mention its failures twice.
    const std::wstring userNote = RepairSummaryText(userView.counts);
    view.SetRepairNote((userNote.empty() ? L"" : userNote + L" ") + MachinePartText(machineTicked, machine));
    view.SetFixedCount(std::to_wstring(counts.fixed));
    view.ShowPage(IFixView::kFixCompleted);
    view.EndFixingPage();
    return counts.skipped + counts.failed > 0 ? kFixPartly : kFixDone;
}

}  // namespace

FixOutcome RunFixJob(const ScanModel& model, IFixView& view, const std::wstring& iniPath, BackupFunction backup,
                     const CheckGroups& checks, MachinePartMode machinePart) {
    // An elevated process can do both parts itself, and without machine-wide ticks there is
    // nothing to ask a helper for. In both cases machinePart has no effect and no prompt appears.
    if (ProcessIsElevated() || CountMachineWideTicked(model) == 0)
        return RunFixJobInProcess(model, view, iniPath, backup, checks);
    return RunSplitFixJob(model, view, iniPath, backup, checks, machinePart);
}
