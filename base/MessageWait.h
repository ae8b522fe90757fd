// Waiting on the window thread without freezing it.
#pragma once

#include <windows.h>

// Waits for a handle while serving this thread's window messages, so that a
// worker that sends messages to this thread can still finish. False when the
// time ran out first. A WM_QUIT met meanwhile is posted again for the
// thread's own loop, and the wait goes on without serving messages.
bool WaitServingMessages(HANDLE handle, DWORD timeoutMs = INFINITE);
