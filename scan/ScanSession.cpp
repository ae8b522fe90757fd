#include "scan/ScanSession.h"

#include "scan/ScanResult.h"

namespace {

// How Session() finds the session: the newest whole-process one, and this
// thread's isolated one. Sessions end in the reverse order of their start.
ScanSession* current = nullptr;
thread_local ScanSession* isolated = nullptr;

}  // namespace

ScanSession::ScanSession(ScanModel& model, Reach reach)
    : model(model), reach(reach), goOnEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    ScanSession*& slot = reach == kThisThread ? isolated : current;
    previous = slot;
    slot = this;
}

ScanSession::~ScanSession() {
    ScanSession*& slot = reach == kThisThread ? isolated : current;
    if (slot == this) slot = previous;
    if (stopEvent) CloseHandle(stopEvent);
    if (goOnEvent) CloseHandle(goOnEvent);
}

void ScanSession::ResetStop(bool stopped) {
    HANDLE oldEvent = stopEvent;
    stopEvent = CreateEventW(nullptr, TRUE, stopped ? TRUE : FALSE, nullptr);
    if (oldEvent) CloseHandle(oldEvent);
}

void ScanSession::RequestStop() {
    if (stopEvent) SetEvent(stopEvent);
}

bool ScanSession::StopRequested() const {
    if (reach == kThisThread) return false;
    HANDLE event = stopEvent;
    if (!event) return false;
    if (pauseRequested) {
        HANDLE either[2] = {event, goOnEvent};
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
    }
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

void ScanSession::Pause(bool pause) {
    if (pause) {
        ResetEvent(goOnEvent);
        pauseRequested = true;
    } else {
        pauseRequested = false;
        SetEvent(goOnEvent);
    }
}

ScanSession& Session() {
    if (isolated) return *isolated;
    if (current) return *current;
    // A program or test that builds no session scans into this one.
    static ScanModel processModel;
    static ScanSession processSession(processModel);
    return processSession;
}
