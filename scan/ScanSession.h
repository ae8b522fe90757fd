// The state of one program's scanning, in one object: the results model (its
// lists, counters, ignore list and skipped keys), the event sink the scan
// reports to, and the stop and pause of the running scan. The checks reach it
// through Session(), by the free functions they call (AddFinding, IsIgnored,
// ScanStopRequested, ShowCurrentItem).
//
//   ScanModel model;
//   ScanSession session(model);            // Session() answers it while it lives
//   session.SetEvents(&view);
//   ScanDriver(view).StartScan();
#pragma once

#include <windows.h>

#include <atomic>

#include "scan/ScanEvents.h"

struct ScanModel;

class ScanSession {
public:
    // kWholeProcess: Session() answers this one on every thread while it lives
    // (the previous one again after). kThisThread: only on the constructing
    // thread, with no events and no stop request (IsolatedScan).
    enum Reach { kWholeProcess, kThisThread };
    explicit ScanSession(ScanModel& model, Reach reach = kWholeProcess);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    ScanModel& Model() const { return model; }

    // Where the checks' reports go; null drops them.
    void SetEvents(IScanEvents* sink) { events = sink; }
    IScanEvents* Events() const { return events; }

    // A fresh stop event for the next scan (manual reset, not signalled).
    void ResetStop(bool stopped = false);
    void RequestStop();
    // True once the stop is requested. While the scan is paused, the caller
    // waits here for the pause to end.
    bool StopRequested() const;
    // Holds the scan thread at its next stop check (true) or lets it go on.
    void Pause(bool pause);
    bool Isolated() const { return reach == kThisThread; }

private:
    ScanModel& model;
    const Reach reach;
    ScanSession* previous;
    IScanEvents* events = nullptr;
    HANDLE stopEvent = nullptr;
    // Set while the scan thread must wait: the flag is read at every stop check
    // without a system call; the event (signalled: go on) is what it waits for.
    std::atomic<bool> pauseRequested{false};
    HANDLE goOnEvent;
};

// The session of this thread's isolated scan, else the process's current
// one, else the process's own (for programs and tests that build none).
ScanSession& Session();
