#include "cli/Elevation.h"

#include <windows.h>

#include "cli/ConsoleOutput.h"
#include "repair/ProcessElevation.h"

bool RunningElevated() { return ProcessIsElevated(); }

bool WarnUnlessElevated() {
    if (RunningElevated()) return true;
    ErrLine(L"Not running as administrator: machine-wide entries are repaired only with administrator rights.");
    return false;
}
