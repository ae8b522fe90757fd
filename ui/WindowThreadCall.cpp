/*
 * Passes a closure's address to the window's thread; a caller already there runs it directly.
 */
#include "ui/WindowThreadCall.h"

bool RunOnWindowThread(HWND window, const std::function<void()>& call) {
    if (!window || !IsWindow(window)) return false;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        call();
        return true;
    }
    // The pointer stays valid because SendMessageW blocks until the message is processed.
    return SendMessageW(window, WM_APP_RUN_CALL, 0, reinterpret_cast<LPARAM>(&call)) == 1;
}

bool ServeWindowThreadCall(UINT message, LPARAM lParam) {
    if (message != WM_APP_RUN_CALL || !lParam) return false;
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return true;
}
