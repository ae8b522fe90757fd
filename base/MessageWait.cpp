#include "base/MessageWait.h"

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
            if (msg.message == WM_QUIT) {
                // The program is ending: the quit stays for the loop that owns
                // this thread, and the rest of the wait serves nothing more
                // (a served WM_QUIT would be taken again at once).
                PostQuitMessage(static_cast<int>(msg.wParam));
                DWORD rest = INFINITE;
                if (timeoutMs != INFINITE) {
                    DWORD spent = GetTickCount() - start;
                    rest = spent >= timeoutMs ? 0 : timeoutMs - spent;
                }
                return WaitForSingleObject(handle, rest) == WAIT_OBJECT_0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}
