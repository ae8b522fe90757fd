#include "scan/ScanDriver.h"

#include <process.h>

#include "scan/ScanResult.h"

namespace {

HANDLE stopEvent = nullptr;
IScanView* activeView = nullptr;
// Set while the scan thread must wait: the flag is read at every stop check
// without a system call; the event (signalled: go on) is what it waits for.
volatile LONG pauseRequested = 0;
HANDLE goOnEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);

}  // namespace

HANDLE& ScanStopEvent() { return stopEvent; }

void SetActiveScanView(IScanView* view) { activeView = view; }
IScanView* ActiveScanView() { return activeView; }

void PauseScan(bool pause) {
    if (pause) {
        ResetEvent(goOnEvent);
        InterlockedExchange(&pauseRequested, 1);
    } else {
        InterlockedExchange(&pauseRequested, 0);
        SetEvent(goOnEvent);
    }
}

bool ScanStopRequested() {
    if (IsolatedScan::Active()) return false;
    HANDLE event = stopEvent;
    if (!event) return false;
    if (pauseRequested) {
        HANDLE either[2] = {event, goOnEvent};
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
    }
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

void ShowCurrentItem(const std::wstring& text) { ScanViewText(kScanPage, kCurrentItemLabel, text); }

void ScanViewText(ScanPage page, int controlId, const std::wstring& text) {
    if (activeView && !IsolatedScan::Active()) activeView->SetText(page, controlId, text);
}

ScanDriver::ScanDriver(IScanView& view, const CheckGroups& checks) : view(view), checks(checks) {}

ScanDriver::~ScanDriver() {
    if (thread) {
        if (stopEvent) SetEvent(stopEvent);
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
    HANDLE oldEvent = stopEvent;
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (oldEvent) CloseHandle(oldEvent);
    activeView = &view;
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kScanThreadStackBytes, &ScanDriver::ThreadMain, this,
                                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) running = 0;
}

int ScanDriver::StopScan() {
    // The scan stands still while the user decides, and goes on or stops by the answer.
    PauseScan(true);
    bool confirmed = view.ConfirmStop();
    if (confirmed && stopEvent) SetEvent(stopEvent);
    PauseScan(false);
    if (!confirmed) return 0;
    App().scanStopped = 1;
    for (int id : kGroupIndicators) view.StopIndicator(id);
    // The scan page's texts as they stood, and the results page's figures
    // before it shows (the scan thread writes them again at its end).
    view.ShowProgressNow();
    WriteResultsFigures();
    if (leaving != 1) view.ShowPage(App().totalCount > 1 ? kResultsPageIndex : kHomePage);
    return 1;
}

unsigned __stdcall ScanDriver::ThreadMain(void* self) {
    static_cast<ScanDriver*>(self)->RunScan();
    return 0;
}

void ScanDriver::RunGroup(int group) {
    int indicator = kGroupIndicators[group - 1];
    // A group the stopped scan never reached shows no indicator; its checks
    // still return at once from their first poll.
    bool reached = !ScanStopRequested();
    groupReached[group - 1] = reached ? 1 : 0;
    if (reached) view.StartIndicator(indicator);
    for (CheckFunction check : checks.groups[group - 1]) {
        view.CheckStarted(group, check);
        check();
        view.ShowProgressNow();
    }
    if (!reached) return;
    view.StopIndicator(indicator);
    if (!ScanStopRequested()) view.ShowGroupDone(indicator);
}

void ScanDriver::WriteResultsFigures() {
    ScanModel& model = App();
    wchar_t text[16];
    for (int g = 0; g < 3; ++g) {
        wsprintfW(text, L"%d", model.groupCounts[g] - 1);
        bool notScanned = model.scanStopped && !groupReached[g];
        view.SetText(kResultsPage, kGroupCountLabels[g], notScanned ? kNotScannedText : text);
    }
}

void ScanDriver::RunScan() {
    ScanModel& model = App();
    leaving = 0;
    running = 1;
    // A new serial tells the review page to rebuild its rows from these lists.
    model.ResetForScan();
    model.scanStopped = 0;
    for (volatile int& reached : groupReached) reached = 0;
    view.SetText(kScanPage, kTotalCountLabel, L"0");
    view.SetText(kScanPage, kCurrentItemLabel, L"");
    view.MarkResultsFirstPaint();
    for (int id : kGroupCountLabels) view.SetText(kScanPage, id, L"");

    for (int group = 1; group <= 3; ++group) RunGroup(group);

    running = 0;
    if (ScanStopRequested()) model.scanStopped = 1;
    WriteResultsFigures();
    if (leaving == 1) return;
    view.ShowPage(kResultsPageIndex);
    if (model.totalCount > 1) return;
    if (!model.autoRepair) view.ShowNoErrorsMessage();
    view.ShowPage(kHomePage);
}
