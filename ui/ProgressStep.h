// A progress bar moved along by a long job's reports, which may come far
// more often than a window can paint.
//
//   if (!ShowProgressStep(bar, done, total, lastShown)) return;  // then the text
#pragma once

#include <windows.h>

// Sets the bar to done of total, unless the last step shown (lastShown, a
// tick count it keeps) is under 50 ms old: the first and the last step always
// show. False when this step was passed over.
bool ShowProgressStep(HWND bar, unsigned long done, unsigned long total, ULONGLONG& lastShown);
