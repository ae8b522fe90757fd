// The scan thread: runs the checks in their three groups, reports through
// IScanEvents, and stops when the current session's stop is requested.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/JoinableThread.h"
#include "base/MessageWait.h"  // WaitServingMessages, for the driver's callers
#include "scan/ScanEvents.h"

// The checks of each group in the order they run. A check given by its
// function alone takes its group from its slot.
struct CheckGroups {
    std::vector<CheckInfo> groups[3];
};
// Every check of the program with its name and group, in the order they run:
// the one table the console, the benchmarks and the scan page go by.
const std::vector<CheckInfo>& AllChecks();
// AllChecks() in their groups.
const CheckGroups& StandardCheckGroups();

// True once the current session's stop is requested. While the user is
// asked whether to stop, the scan thread waits here for the answer.
bool ScanStopRequested();
// Reports what a check examines now (ItemExamined) to the current session.
void ShowCurrentItem(const std::wstring& text);
// Gives up the rest of the scan thread's time slice, so that the window's
// threads are never starved, at most once every few milliseconds: a yield
// costs as much as a registry call on a busy machine, and the checks reach
// this point after every key and value.
void YieldScanThread();

class ScanDriver {
public:
    explicit ScanDriver(IScanEvents& events, const CheckGroups& checks = StandardCheckGroups());
    // Requests the stop and joins the scan thread.
    ~ScanDriver();
    ScanDriver(const ScanDriver&) = delete;
    ScanDriver& operator=(const ScanDriver&) = delete;

    // Starts the scan thread (8 MB stack) when canStart is 1. A thread of an
    // earlier scan that is still finishing is waited for first.
    void StartScan();
    // Asks the user, holding the scan thread at its next stop check until the
    // answer; on Yes requests the stop, waits (serving messages) until the
    // scan thread has ended, so that every figure is final, and returns 1.
    // leavingAfter: the window leaves the scan page (another page, or it
    // closes) once the scan has ended: leaving is set before the wait, so
    // the stop shows nothing of its own.
    int StopScan(bool leavingAfter = false);
    // Waits (serving messages) until no scan thread runs; true when none does.
    bool WaitForScanThread(DWORD timeoutMs = INFINITE);
    bool ScanThreadRunning() const;

    std::atomic<int> canStart{1};
    std::atomic<int> running{0};
    std::atomic<int> leaving{0};

private:
    void RunScan();
    void RunGroup(int group);
    // The group counts for the results page, "not scanned" for the groups a
    // stopped scan never reached.
    void ReportFigures();

    IScanEvents& events;
    const CheckGroups& checks;
    std::atomic<int> groupReached[3] = {{0}, {0}, {0}};
    std::atomic<int> groupFinished[3] = {{0}, {0}, {0}};
    // The stop came through StopScan, which shows what follows itself.
    std::atomic<int> stopAnswered{0};
    bool stopping = false;
    // Last: joined before anything the scan thread uses is destroyed.
    JoinableThread thread;
};

const unsigned kScanThreadStackBytes = 8 * 1024 * 1024;
