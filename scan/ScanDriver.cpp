#include "scan/ScanDriver.h"

#include <process.h>

#include "scan/ScanResult.h"

namespace {

HANDLE stopEvent = nullptr;
IScanView* activeView = nullptr;

}  // namespace

bool WaitServingMessages(HANDLE handle, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs) return false;
            left = timeoutMs - spent;
        }
        DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return true;
        if (r != WAIT_OBJECT_0 + 1) return r == WAIT_FAILED ? true : false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

HANDLE& ScanStopEvent() { return stopEvent; }

void SetActiveScanView(IScanView* view) { activeView = view; }
IScanView* ActiveScanView() { return activeView; }

bool ScanStopRequested() {
    HANDLE event = stopEvent;
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

void ShowCurrentItem(const std::wstring& text) { ScanViewText(kScanPage, kCurrentItemLabel, text); }

void ScanViewText(ScanPage page, int controlId, const std::wstring& text) {
    if (activeView) activeView->SetText(page, controlId, text);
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
    if (!view.ConfirmStop()) return 0;
    if (stopEvent) SetEvent(stopEvent);
    for (int id : kGroupIndicators) view.StopIndicator(id);
    if (leaving != 1) view.ShowPage(App().totalCount > 1 ? kResultsPageIndex : kHomePage);
    return 1;
}

unsigned __stdcall ScanDriver::ThreadMain(void* self) {
    static_cast<ScanDriver*>(self)->RunScan();
    return 0;
}

void ScanDriver::RunGroup(int group) {
    int indicator = kGroupIndicators[group - 1];
    view.StartIndicator(indicator);
    for (CheckFunction check : checks.groups[group - 1]) check();
    view.StopIndicator(indicator);
}

void ScanDriver::RunScan() {
    ScanModel& model = App();
    leaving = 0;
    running = 1;
    model.totalCount = 1;
    model.groupCounts[0] = model.groupCounts[1] = model.groupCounts[2] = 1;
    view.SetText(kScanPage, kTotalCountLabel, L"0");
    view.SetText(kScanPage, kCurrentItemLabel, L"");
    for (const ResultListInfo& info : AllResultLists()) (model.*info.list).clear();
    model.skippedKeys.clear();
    view.MarkResultsFirstPaint();
    for (int id : kGroupCountLabels) view.SetText(kScanPage, id, L"");

    for (int group = 1; group <= 3; ++group) RunGroup(group);

    running = 0;
    wchar_t text[16];
    for (int g = 0; g < 3; ++g) {
        wsprintfW(text, L"%d", model.groupCounts[g] - 1);
        view.SetText(kResultsPage, kGroupCountLabels[g], text);
    }
    if (leaving == 1) return;
    view.ShowPage(kResultsPageIndex);
    if (model.totalCount > 1) return;
    if (!model.autoRepair) view.ShowNoErrorsMessage();
    view.ShowPage(kHomePage);
}
