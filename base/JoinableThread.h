// A worker thread that its owner joins: started with a function (and a stack
// size where the work needs more than the default), waited for by Join or,
// at the latest, by the destructor. Declare it after everything the work
// uses, so that it is joined before those are destroyed.
//
//   JoinableThread worker;
//   worker.Start([this] { Work(); }, 8 * 1024 * 1024);
//   ...  worker.Join();
#pragma once

#include <windows.h>

#include <functional>

class JoinableThread {
public:
    JoinableThread() = default;
    ~JoinableThread() { Join(); }
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    // False when a thread of this owner still exists (join it first) or none could start.
    bool Start(std::function<void()> work, unsigned stackBytes = 0);
    // True while the thread runs its work.
    bool Running() const;
    // True when a thread was started and not joined yet (running or ended).
    bool Started() const { return thread != nullptr; }
    // Waits for the thread's end; true when no thread is left.
    bool Join(DWORD timeoutMs = INFINITE);
    // As Join, serving this thread's window messages meanwhile.
    bool JoinServingMessages(DWORD timeoutMs = INFINITE);

private:
    static unsigned __stdcall Main(void* self);
    void Forget();

    HANDLE thread = nullptr;
    std::function<void()> work;
};
