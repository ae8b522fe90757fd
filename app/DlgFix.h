// Page 3, the fixing page: it owns the fix thread (backup, repair, history).
// The thread never waits for the window: its status and progress are only
// stored, which a timer shows, and the rest (the fix-completed page's texts,
// warnings, page switches, its own end) is posted to the window thread.
#pragma once

#include <atomic>

#include "base/JoinableThread.h"
#include "repair/FixView.h"
#include "scan/LatestLabelTexts.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"

class IPageHost;

// Asked when the window is closed during a repair (No, the default, goes on).
const wchar_t kStopRepairQuestion[] =
    L"Stop the repair and close Veltrane?\nWhat was repaired so far stays repaired: the backup made first can undo "
    L"it on the rescue page.";

class CDlgFix : public CPage, private IFixView {
public:
    explicit CDlgFix(IPageHost& host);
    ~CDlgFix() override;

    // Starts the fix thread once per the host's fixMayStart and returns; the
    // thread's end, posted back, joins it and clears FixRunning.
    void RunFix();
    // Holds the repair before its next deletion while the window asks
    // whether to stop (true), or lets it go on.
    void Pause(bool pause);
    // The window is closing: the repair deletes nothing after the deletion
    // under way, and this waits for the fix thread's end.
    void StopAndWait();
    bool Running() const { return worker.Started(); }

private:
    bool OnInit() override;
    void OnCancel() override {}
    void OnTimer(UINT_PTR id) override;
    // On the window thread, posted by the fix thread as its last word.
    void Finished();
    void ShowLatest();

    void SetStatus(const std::wstring& text) override;
    void SetFixedCount(const std::wstring& text) override;
    void ShowPage(FixEndPage page) override;
    void ShowWarning(const std::wstring& text) override;
    void EndFixingPage() override;
    void SetRepairNote(const std::wstring& text) override;
    void SetProgress(int done, int total) override;
    void SetFixSummary(const RepairCounts& counts, const std::wstring& archivePath) override;
    // While the close asks whether to stop, the fix thread waits here (before
    // its next deletion) for the answer; the event is set by the answer.
    bool StopRequested() override;

    IPageHost& host;
    CFontStatic title;
    // The fix thread's last progress shown (GetTickCount64), to show at most
    // about twenty a second.
    ULONGLONG lastProgress = 0;
    std::wstring completedText;  // the fix-completed page's first line (FixCompletedText)
    LatestLabelTexts latestTexts;
    std::atomic<int> progressDone{0}, progressTotal{-1};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> paused{false};
    HANDLE goOn = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // signalled: not paused
    // Last: joined before what the thread uses is destroyed.
    JoinableThread worker;
};
