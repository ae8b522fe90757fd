// The baseline of the scan benchmark: opens every key that the scan visits
// once, enumerates its values with their data and its subkeys, and closes it.
#pragma once

#include <windows.h>

#include <string>

struct RawWalkCounts {
    long keys = 0;
    long values = 0;
};

RawWalkCounts RawWalkScanKeys();
