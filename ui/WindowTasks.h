// Work that other threads hand to the window thread. A worker posts a
// closure and goes on at once; the window thread runs the closures in the
// order they were posted when it serves WM_APP_RUN_TASKS. A worker never
// waits for the window, so the window thread may join a worker at any time.
// Once the window closes (Close), what is pending is dropped and later posts
// are refused: nothing runs against a window or page that is gone.
//
//   worker:  tasks.Post([this, count] { ShowCount(count); });   // copies, never references to its locals
//   window:  case WM_APP_RUN_TASKS: tasks.RunPending();
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

const UINT WM_APP_RUN_TASKS = WM_APP + 2;

class CWindowTasks {
public:
    // On the window thread once the window exists: posts go to it from now on.
    void Open(HWND window);
    // From any thread; false when the window is closed and the task dropped.
    bool Post(std::function<void()> task);
    // On the window thread: runs the pending tasks in order. A task that
    // opens a message box lets later tasks wait for it (never out of order).
    void RunPending();
    // On the window thread, before the window is destroyed: drops what is
    // pending and refuses what is posted later.
    void Close();
    bool IsOpen() const;

private:
    mutable std::mutex lock;
    std::deque<std::function<void()>> pending;
    HWND window = nullptr;
    bool wakePosted = false;
    bool running = false;  // on the window thread only
};
