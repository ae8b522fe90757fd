// The program's checks wrapped so that each one's time, and the time its label
// writes took, are summed while the scan runs.
#pragma once

#include "bench/LabelWindowView.h"
#include "scan/ScanDriver.h"

// The standard groups with every check timed; the view's label time is read
// around each check (both on the scan thread).
const CheckGroups& TimedCheckGroups(LabelWindowView& view);
// One line per check: name, seconds, of which label writes.
void PrintCheckTimes(double scanSeconds);
// Sums over checks first..last (indexes in scan order).
double CheckSeconds(int first, int last);
double CheckLabelSeconds(int first, int last);
