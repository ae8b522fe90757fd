// The scan thread: runs the checks in their three groups, reports through an
// IScanView, and stops when the stop event is signalled.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/MessageWait.h"  // WaitServingMessages, for the driver's callers
#include "scan/ScanView.h"

struct CheckGroups {
    std::vector<CheckFunction> groups[3];
};
// The program's checks in the order they run.
const CheckGroups& StandardCheckGroups();

// True once the current scan's stop event is signalled. While the user is
// asked whether to stop, the scan thread waits here for the answer.
bool ScanStopRequested();
// Shows what a check examines now (the scan page's label 1030).
void ShowCurrentItem(const std::wstring& text);
// Routes a label write to the view of the running scan (no view: dropped).
void ScanViewText(ScanPage page, int controlId, const std::wstring& text);

class ScanDriver {
public:
    explicit ScanDriver(IScanView& view, const CheckGroups& checks = StandardCheckGroups());
    ~ScanDriver();

    // Starts the scan thread (8 MB stack) when canStart is 1. A thread of an
    // earlier scan that is still finishing is waited for first, serving the
    // messages it may be sending meanwhile.
    void StartScan();
    // Asks the user, holding the scan thread at its next stop check until the
    // answer; on OK signals the stop and returns 1 without waiting.
    int StopScan();
    // Waits (serving messages) until no scan thread runs; true when none does.
    bool WaitForScanThread(DWORD timeoutMs = INFINITE);
    bool ScanThreadRunning() const;

    volatile int canStart = 1;
    volatile int running = 0;
    volatile int leaving = 0;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void RunScan();
    void RunGroup(int group);
    // The group counts (minus one) into the results page, "Not scanned" for
    // the groups a stopped scan never reached.
    void WriteResultsFigures();

    IScanView& view;
    const CheckGroups& checks;
    HANDLE thread = nullptr;
    volatile int groupReached[3] = {0, 0, 0};
};

const unsigned kScanThreadStackBytes = 8 * 1024 * 1024;

// The global stop event (manual reset); the driver creates it at each start.
HANDLE& ScanStopEvent();
// Holds the scan thread at its next stop check (true) or lets it go on.
void PauseScan(bool pause);

// The view that label writes and ShowCurrentItem go to; the driver sets it to
// its own view at each start. Tests running one check alone set it directly.
void SetActiveScanView(IScanView* view);
IScanView* ActiveScanView();
