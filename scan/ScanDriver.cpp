#include "scan/ScanDriver.h"

#include <process.h>

#include "scan/ScanResult.h"

bool ScanStopRequested() { return Session().StopRequested(); }

void ShowCurrentItem(const std::wstring& text) {
    if (IScanEvents* sink = Session().Events()) sink->ItemExamined(text);
}

ScanDriver::ScanDriver(IScanEvents& events, const CheckGroups& checks) : events(events), checks(checks) {}

ScanDriver::~ScanDriver() {
    if (thread) {
        Session().RequestStop();
        WaitServingMessages(thread, INFINITE);
        CloseHandle(thread);
    }
}

bool ScanDriver::ScanThreadRunning() const { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

bool ScanDriver::WaitForScanThread(DWORD timeoutMs) {
    if (!thread) return true;
    if (!WaitServingMessages(thread, timeoutMs)) return false;
    CloseHandle(thread);
    thread = nullptr;
    return true;
}

void ScanDriver::StartScan() {
    if (canStart != 1) return;
    // The lists and counters have no lock: never two scan threads at once.
    WaitForScanThread();
    canStart = 0;
    ScanSession& session = Session();
    session.ResetStop();
    session.SetEvents(&events);
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kScanThreadStackBytes, &ScanDriver::ThreadMain, this,
                                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) running = 0;
}

int ScanDriver::StopScan() {
    ScanSession& session = Session();
    // The scan stands still while the user decides, and goes on or stops by the answer.
    session.Pause(true);
    bool confirmed = events.ConfirmStop();
    if (confirmed) session.RequestStop();
    session.Pause(false);
    if (!confirmed) return 0;
    App().scanStopped = 1;
    for (int group = 1; group <= 3; ++group) events.GroupEnded(group);
    // The scan page's texts as they stood, and the results page's figures
    // before it shows (the scan thread reports them again at its end).
    events.CheckEnded();
    ReportFigures();
    if (leaving != 1) events.StopConfirmed(App().totalCount - 1);
    return 1;
}

unsigned __stdcall ScanDriver::ThreadMain(void* self) {
    static_cast<ScanDriver*>(self)->RunScan();
    return 0;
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
    if (!ScanStopRequested()) events.GroupFinished(group);
}

void ScanDriver::ReportFigures() {
    ScanModel& model = App();
    for (int g = 0; g < 3; ++g) events.GroupFigure(g + 1, model.groupCounts[g] - 1, model.scanStopped && !groupReached[g]);
}

void ScanDriver::RunScan() {
    ScanModel& model = App();
    leaving = 0;
    running = 1;
    // A new serial tells the review page to rebuild its rows from these lists.
    model.ResetForScan();
    model.scanStopped = 0;
    for (volatile int& reached : groupReached) reached = 0;
    events.Started();

    for (int group = 1; group <= 3; ++group) RunGroup(group);

    running = 0;
    if (ScanStopRequested()) model.scanStopped = 1;
    ReportFigures();
    if (leaving == 1) return;
    events.Ended(model.totalCount - 1, !model.autoRepair);
}
