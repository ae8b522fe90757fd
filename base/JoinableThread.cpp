/*
 * Runs one stored function on a thread and keeps the thread's handle until a join ends. The handle
 * is also the state: while it is set, Start refuses a second thread.
 */
#include "base/JoinableThread.h"

#include <process.h>

#include "base/MessageWait.h"

bool JoinableThread::Start(std::function<void()> function, unsigned stackBytes) {
    if (thread) return false;
    // Stored before the thread starts, because Main calls it from this object, perhaps before
    // Start returns.
    work = std::move(function);
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, stackBytes, &JoinableThread::Main, this,
                                                     stackBytes ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr));
    if (!thread) work = nullptr;
    return thread != nullptr;
}

unsigned __stdcall JoinableThread::Main(void* self) {
    static_cast<JoinableThread*>(self)->work();
    return 0;
}

bool JoinableThread::Running() const { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

bool JoinableThread::Join(DWORD timeoutMs) {
    if (!thread) return true;
    // A timeout leaves the handle and the work in place, so the caller can join again.
    if (WaitForSingleObject(thread, timeoutMs) == WAIT_TIMEOUT) return false;
    Forget();
    return true;
}

bool JoinableThread::JoinServingMessages(DWORD timeoutMs) {
    if (!thread) return true;
    if (!WaitServingMessages(thread, timeoutMs)) return false;
    Forget();
    return true;
}

void JoinableThread::Forget() {
    CloseHandle(thread);
    thread = nullptr;
    work = nullptr;
}
