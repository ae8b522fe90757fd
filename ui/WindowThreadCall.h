// Lets a worker thread run a piece of window code on the thread that owns
// the window, waiting until it has run (a sent message, served by whatever
// message loop the window thread is in):
//
//   RunOnWindowThread(page, [&] { shown = indicator.Load(...); });
//   ... and in the page's OnMessage:  if (ServeWindowThreadCall(message, lParam)) { handled = true; return 0; }
#pragma once

#include <windows.h>

#include <functional>

const UINT WM_APP_RUN_CALL = WM_APP + 2;

// Runs the call at once on the window's own thread; false when the window
// is gone and the call did not run.
bool RunOnWindowThread(HWND window, const std::function<void()>& call);
// True when the message was a call for this window, which has then run.
bool ServeWindowThreadCall(UINT message, LPARAM lParam);
