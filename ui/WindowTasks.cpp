#include "ui/WindowTasks.h"

void CWindowTasks::Open(HWND target) {
    std::lock_guard<std::mutex> held(lock);
    window = target;
    wakePosted = false;
}

bool CWindowTasks::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> held(lock);
    if (!window) return false;
    pending.push_back(std::move(task));
    // One wake-up message at a time: a burst of posts costs one message.
    if (!wakePosted) wakePosted = PostMessageW(window, WM_APP_RUN_TASKS, 0, 0) != FALSE;
    return true;
}

void CWindowTasks::RunPending() {
    // A task's message box serves this message again: the outer call goes on
    // with the queue once the box is closed.
    if (running) return;
    running = true;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> held(lock);
            wakePosted = false;
            if (!window || pending.empty()) break;
            task = std::move(pending.front());
            pending.pop_front();
        }
        task();
    }
    running = false;
}

void CWindowTasks::Close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> held(lock);
        window = nullptr;
        dropped.swap(pending);
    }
}

bool CWindowTasks::IsOpen() const {
    std::lock_guard<std::mutex> held(lock);
    return window != nullptr;
}
