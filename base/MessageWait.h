// Waiting on the window thread without freezing it.
#pragma once

#include <windows.h>

// Waits for a handle while serving this thread's window messages, so that a
// worker that sends messages to this thread can still finish. False when the
// time ran out first.
bool WaitServingMessages(HANDLE handle, DWORD timeoutMs = INFINITE);
