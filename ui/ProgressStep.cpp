/*
 * Limits how often a progress bar moves, using a tick count the caller keeps; a zero total gets
 * range 1.
 */
#include "ui/ProgressStep.h"

#include <commctrl.h>

bool ShowProgressStep(HWND bar, unsigned long done, unsigned long total, ULONGLONG& lastShown) {
    ULONGLONG now = GetTickCount64();
    if (done != 0 && done != total && now - lastShown < 50) return false;
    lastShown = now;
    SendMessageW(bar, PBM_SETRANGE32, 0, total > 0 ? total : 1);
    SendMessageW(bar, PBM_SETPOS, done, 0);
    return true;
}
