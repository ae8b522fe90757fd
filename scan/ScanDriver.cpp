#include "scan/ScanDriver.h"

#include "scan/ScanResult.h"

bool ScanStopRequested() { return Session().StopRequested(); }

void ShowCurrentItem(const std::wstring& text) {
    if (IScanEvents* sink = Session().Events()) sink->ItemExamined(text);
}

void YieldScanThread() {
    // Per thread: a repair's re-test and the scan may run the checks at once.
    static thread_local ULONGLONG lastYield = 0;
    const ULONGLONG kYieldEveryMs = 10;
    const ULONGLONG now = GetTickCount64();
    if (now - lastYield < kYieldEveryMs) return;
    lastYield = now;
    Sleep(0);
}

ScanDriver::ScanDriver(IScanEvents& events, const CheckGroups& checks) : events(events), checks(checks) {}

ScanDriver::~ScanDriver() {
    if (!thread.Started()) return;
    leaving = 1;
    Session().RequestStop();
    Session().Pause(false);
    // The scan thread never waits for a window: a plain join ends.
    thread.Join();
}

bool ScanDriver::ScanThreadRunning() const { return thread.Running(); }

bool ScanDriver::WaitForScanThread(DWORD timeoutMs) { return thread.JoinServingMessages(timeoutMs); }

void ScanDriver::StartScan() {
    if (canStart != 1) return;
    // The lists and counters have no lock: never two scan threads at once.
    WaitForScanThread();
    canStart = 0;
    leaving = 0;
    ScanSession& session = Session();
    session.ResetStop();
    session.SetEvents(&events);
    stopAnswered = 0;
    if (!thread.Start([this] { RunScan(); }, kScanThreadStackBytes)) running = 0;
}

int ScanDriver::StopScan(bool leavingAfter) {
    // A second press while the stop waits for the scan's end asks nothing.
    if (stopping) return 0;
    ScanSession& session = Session();
    // The scan stands still while the user decides, and goes on or stops by the answer.
    session.Pause(true);
    bool confirmed = events.ConfirmStop();
    if (confirmed) {
        stopAnswered = 1;
        if (leavingAfter) leaving = 1;
        session.RequestStop();
    }
    session.Pause(false);
    if (!confirmed) return 0;
    App().scanStopped = 1;
    stopping = true;
    for (int group = 1; group <= 3; ++group) events.GroupEnded(group);
    // The check under way adds what it found up to its next stop check: the
    // results show once the scan thread has ended and its figures are in.
    WaitForScanThread();
    stopping = false;
    events.CheckEnded();
    if (leaving != 1) events.StopConfirmed(App().totalCount - 1);
    return 1;
}

void ScanDriver::RunGroup(int group) {
    // A group the stopped scan never reached shows no indicator; its checks
    // still return at once from their first poll.
    bool reached = !ScanStopRequested();
    groupReached[group - 1] = reached ? 1 : 0;
    if (reached) events.GroupStarted(group);
    for (CheckInfo check : checks.groups[group - 1]) {
        if (check.group == 0) check.group = group;
        events.CheckStarted(check);
        check.function();
        events.CheckEnded();
    }
    if (!reached) return;
    events.GroupEnded(group);
    if (ScanStopRequested()) return;
    groupFinished[group - 1] = 1;
    events.GroupFinished(group);
}

void ScanDriver::ReportFigures() {
    ScanModel& model = App();
    for (int g = 0; g < 3; ++g) {
        GroupCoverage coverage = kGroupScanned;
        if (model.scanStopped && !groupReached[g])
            coverage = kGroupNotScanned;
        else if (model.scanStopped && !groupFinished[g])
            coverage = kGroupPartial;
        events.GroupFigure(g + 1, model.groupCounts[g] - 1, coverage);
    }
}

void ScanDriver::RunScan() {
    ScanModel& model = App();
    running = 1;
    // A new serial tells the review page to rebuild its rows from these lists.
    model.ResetForScan();
    model.scanStopped = 0;
    for (std::atomic<int>& reached : groupReached) reached = 0;
    for (std::atomic<int>& finished : groupFinished) finished = 0;
    events.Started();

    for (int group = 1; group <= 3; ++group) RunGroup(group);

    running = 0;
    if (ScanStopRequested()) model.scanStopped = 1;
    ReportFigures();
    if (leaving == 1 || stopAnswered) return;
    events.Ended(model.totalCount - 1, !model.autoRepair);
}
